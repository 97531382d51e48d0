#include "objects/PendingFeatures.h"

#include "diag/Logs.h"

namespace sx {

namespace {
std::unique_ptr<MediaPlayback> g_media = std::make_unique<MediaPlayback>();
std::unique_ptr<RichTextViews> g_richText = std::make_unique<RichTextViews>();
} // namespace

void MediaPlayback::StopSoundControl(LessonObject&, int) { LogNotBuilt(QStringLiteral("Sound playback")); }

int RichTextViews::HyperTextCount(LessonObject&)
{
    LogNotBuilt(QStringLiteral("Rich text"));
    return 0;
}

MediaPlayback& Media() { return *g_media; }
void InstallMedia(std::unique_ptr<MediaPlayback> media)
{
    g_media = media ? std::move(media) : std::make_unique<MediaPlayback>();
}

RichTextViews& RichText() { return *g_richText; }
void InstallRichText(std::unique_ptr<RichTextViews> richText)
{
    g_richText = richText ? std::move(richText) : std::make_unique<RichTextViews>();
}

} // namespace sx
