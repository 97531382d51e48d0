/*
 * Holds the one process-wide VariableSources that the variables ask for objects, scores,
 * translations and the exchange folder. The out-of-line defaults answer with no object, scores of
 * 0 and no translation. VarSources hands out whatever g_sources holds, and InstallVarSources
 * replaces it and takes ownership of the new implementation.
 */
#include "vars/VariableSources.h"

#include "platform/Installed.h"

namespace sx {

namespace {
Installed<VariableSources> g_sources;
} // namespace

std::optional<ObjectState> VariableSources::ObjectById(int32_t) { return std::nullopt; }
double VariableSources::OptionScore(int32_t) { return 0.0; }
double VariableSources::OptionMaxScore(int32_t) { return 0.0; }
QString VariableSources::ScoreAnswer(int32_t) { return QString(); }
std::optional<QString> VariableSources::TranslateVariableName(const QString&) { return std::nullopt; }

VariableSources& VarSources() { return g_sources.get(); }
void InstallVarSources(std::unique_ptr<VariableSources> sources) { g_sources.install(std::move(sources)); }

} // namespace sx
