#include "vars/VariableSources.h"

namespace sx {

namespace {
std::unique_ptr<VariableSources> g_sources = std::make_unique<VariableSources>();
} // namespace

std::optional<ObjectState> VariableSources::ObjectById(int32_t) { return std::nullopt; }
double VariableSources::OptionScore(int32_t) { return 0.0; }
double VariableSources::OptionMaxScore(int32_t) { return 0.0; }
QString VariableSources::ScoreAnswer(int32_t) { return QString(); }
std::optional<QString> VariableSources::TranslateVariableName(const QString&) { return std::nullopt; }

VariableSources& VarSources() { return *g_sources; }
void InstallVarSources(std::unique_ptr<VariableSources> sources)
{
    g_sources = sources ? std::move(sources) : std::make_unique<VariableSources>();
}

} // namespace sx
