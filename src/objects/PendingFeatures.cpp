#include "objects/PendingFeatures.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "objects/DragDropClass.h"
#include "objects/LessonObject.h"

namespace sx {

namespace {
std::unique_ptr<MediaPlayback> g_media = std::make_unique<MediaPlayback>();
std::unique_ptr<RichTextViews> g_richText = std::make_unique<RichTextViews>();
std::unique_ptr<MouseOverTips> g_tips = std::make_unique<MouseOverTips>();
std::unique_ptr<WebDownloads> g_downloads = std::make_unique<WebDownloads>();
std::unique_ptr<CoverWindow> g_cover = std::make_unique<CoverWindow>();
std::unique_ptr<DropTargets> g_drops = std::make_unique<DropTargets>();
} // namespace

void MediaPlayback::StopSoundControl(LessonObject&, int) { LogNotBuilt(QStringLiteral("Sound playback")); }
void MediaPlayback::ClickOnSound(LessonObject&) { LogNotBuilt(QStringLiteral("Sound playback")); }
void MediaPlayback::ClickOnMedia(LessonObject&) { LogNotBuilt(QStringLiteral("Media playback")); }

bool MediaPlayback::DisplayMedia(LessonObject& entry, int, bool&)
{
    switch (entry.ActionType) {
    case KindSound: LogNotBuilt(QStringLiteral("Sound playback")); break;
    case KindIpix: LogNotBuilt(QStringLiteral("Immersive pictures")); break;
    case KindTXText: LogNotBuilt(QStringLiteral("Rich text")); break;
    default: LogNotBuilt(QStringLiteral("Video and media playback")); break;
    }
    entry.ActionCompleted = -1;
    return false;
}

void MediaPlayback::ShowVolumeWindow() { LogNotBuilt(QStringLiteral("The volume window")); }

void MouseOverTips::Start(int, const QString&, QPoint) { LogNotBuilt(QStringLiteral("Mouse-over tips")); }

void CoverWindow::Cover(bool show)
{
    if (show)
        LogNotBuilt(QStringLiteral("The cover window"));
}

std::shared_ptr<LessonObject> DropTargets::CurrentTarget(DragDropClass&)
{
    LogNotBuilt(QStringLiteral("Drop targets"));
    return nullptr;
}

void DropTargets::MissedTarget(DragDropClass& piece, bool&)
{
    piece.Value = piece.OriginalValue;
}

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

CoverWindow& Cover() { return *g_cover; }
void InstallCover(std::unique_ptr<CoverWindow> cover)
{
    g_cover = cover ? std::move(cover) : std::make_unique<CoverWindow>();
}

DropTargets& Drops() { return *g_drops; }
void InstallDrops(std::unique_ptr<DropTargets> drops)
{
    g_drops = drops ? std::move(drops) : std::make_unique<DropTargets>();
}

} // namespace sx
