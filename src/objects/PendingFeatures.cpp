#include "objects/PendingFeatures.h"

#include "diag/Logs.h"

namespace sx {

namespace {
std::unique_ptr<MediaPlayback> g_media = std::make_unique<MediaPlayback>();
std::unique_ptr<RichTextViews> g_richText = std::make_unique<RichTextViews>();
std::unique_ptr<MouseOverTips> g_tips = std::make_unique<MouseOverTips>();
std::unique_ptr<WebDownloads> g_downloads = std::make_unique<WebDownloads>();
} // namespace

void MediaPlayback::StopSoundControl(LessonObject&, int) { LogNotBuilt(QStringLiteral("Sound playback")); }
void MediaPlayback::ClickOnSound(LessonObject&) { LogNotBuilt(QStringLiteral("Sound playback")); }
void MediaPlayback::ClickOnMedia(LessonObject&) { LogNotBuilt(QStringLiteral("Media playback")); }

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

MouseOverTips& Tips() { return *g_tips; }
void InstallTips(std::unique_ptr<MouseOverTips> tips)
{
    g_tips = tips ? std::move(tips) : std::make_unique<MouseOverTips>();
}

WebDownloads& Downloads() { return *g_downloads; }
void InstallDownloads(std::unique_ptr<WebDownloads> downloads)
{
    g_downloads = downloads ? std::move(downloads) : std::make_unique<WebDownloads>();
}

} // namespace sx
