/*
 * Supplies the null behaviour of the player parts that object code calls on, together with the
 * accessors and installers for them. Each part sits in an Installed holder local to this file.
 * Each accessor returns what its holder gives, and each installer hands ownership of a new
 * implementation to that holder. Most null methods report the missing part through LogNotBuilt.
 * The volume window and the cover do nothing. A missed drop only gives the piece its value back.
 */
#include "objects/PendingFeatures.h"

#include "data/ObjectRecords.h"
#include "diag/Logs.h"
#include "objects/DragDropClass.h"
#include "objects/LessonObject.h"
#include "platform/Installed.h"

namespace sx {

namespace {
Installed<MediaPlayback> g_media;
Installed<RichTextViews> g_richText;
Installed<MouseOverTips> g_tips;
Installed<WebDownloads> g_downloads;
Installed<CoverWindow> g_cover;
Installed<DropTargets> g_drops;
} // namespace

void MediaPlayback::StopSoundControl(LessonObject&, int) { LogNotBuilt(QStringLiteral("Sound playback")); }
void MediaPlayback::ClickOnSound(LessonObject&) { LogNotBuilt(QStringLiteral("Sound playback")); }
void MediaPlayback::ClickOnMedia(LessonObject&) { LogNotBuilt(QStringLiteral("Media playback")); }

// The log text depends on the entry's kind: sound, rich text, or any other kind as video and
// media.
bool MediaPlayback::DisplayMedia(LessonObject& entry, int, bool&)
{
    switch (entry.ActionType) {
    case KindSound: LogNotBuilt(QStringLiteral("Sound playback")); break;
    case KindTXText: LogNotBuilt(QStringLiteral("Rich text")); break;
    default: LogNotBuilt(QStringLiteral("Video and media playback")); break;
    }
    // The entry is marked completed (-1), and false means it is not registered for overlap.
    entry.ActionCompleted = -1;
    return false;
}

// Without the player's sounds there is no volume to set.
void MediaPlayback::ShowVolumeWindow() {}

void MouseOverTips::Start(int, const QString&, QPoint) { LogNotBuilt(QStringLiteral("Mouse-over tips")); }
void MouseOverTips::SetMouseOverText(bool) { LogNotBuilt(QStringLiteral("Mouse-over tips")); }

// Without the player's windows there is nothing to cover.
void CoverWindow::Cover(bool) {}

// With no drop rules there is never a target under the piece.
std::shared_ptr<LessonObject> DropTargets::CurrentTarget(DragDropClass&)
{
    LogNotBuilt(QStringLiteral("Drop targets"));
    return nullptr;
}

void DropTargets::MissedTarget(DragDropClass& piece, bool&)
{
    // Only the value goes back to OriginalValue. The piece keeps its dropped position, and
    // selectedImageSet is left as it was.
    piece.Value = piece.OriginalValue;
}

// The null view reports zero hypertext links.
int RichTextViews::HyperTextCount(LessonObject&)
{
    LogNotBuilt(QStringLiteral("Rich text"));
    return 0;
}

MediaPlayback& Media() { return g_media.get(); }
void InstallMedia(std::unique_ptr<MediaPlayback> media) { g_media.install(std::move(media)); }

RichTextViews& RichText() { return g_richText.get(); }
void InstallRichText(std::unique_ptr<RichTextViews> richText) { g_richText.install(std::move(richText)); }

MouseOverTips& Tips() { return g_tips.get(); }
void InstallTips(std::unique_ptr<MouseOverTips> tips) { g_tips.install(std::move(tips)); }

WebDownloads& Downloads() { return g_downloads.get(); }
void InstallDownloads(std::unique_ptr<WebDownloads> downloads) { g_downloads.install(std::move(downloads)); }

CoverWindow& Cover() { return g_cover.get(); }
void InstallCover(std::unique_ptr<CoverWindow> cover) { g_cover.install(std::move(cover)); }

DropTargets& Drops() { return g_drops.get(); }
void InstallDrops(std::unique_ptr<DropTargets> drops) { g_drops.install(std::move(drops)); }

} // namespace sx
