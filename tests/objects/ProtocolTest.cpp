// The object protocol: members a kind does not offer, creation and control indexes,
// geometry in twips, the fields several kinds share, change logs, teardown, event routing
// and picture loading.
#include "ObjectFixture.h"

#include "objects/CheckBoxClass.h"
#include "objects/HotSpotClass.h"
#include "objects/ImageButtonClass.h"
#include "objects/ImageClass.h"
#include "objects/MainButtonClass.h"
#include "objects/RadioButtonClass.h"
#include "platform/SxError.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QTemporaryDir>

using namespace sx;
using namespace objtest;

// Adds nothing to ObjectFixture; it only groups these tests under one name.
class Protocol : public ObjectFixture {};

namespace {
// Builds a record body as the header line followed by KEY=VALUE lines, each ended by CRLF and
// without the object start and end markers. That body is fed to Read_String on a fresh object of
// the given kind.
std::shared_ptr<LessonObject> ReadObject(int kind, const QString& header, const QStringList& lines)
{
    auto o = CreateObjectOfKind(kind);
    QString body = header + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    o->Read_String(body);
    return o;
}
// Every kind code a record header stands for.
constexpr int kAllKinds[] = {KindImage, KindBackground, KindSound, KindVideo, KindLabel, KindPause, KindDivider,
                             KindMainButton, KindImageButton, KindTXText, KindDragDrop, KindCheckBox, KindFieldText,
                             KindHotSpot, KindVisible, KindSpecial, KindMedia, KindVariable, KindRadioButton, KindIpix};
// Returns the number of the SxError the call throws, or 0 when it returns normally. Exceptions of
// any other type are not caught here.
int ErrorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const SxError& e) {
        return e.number();
    }
    return 0;
}
} // namespace

// For each kind, the list from Members() decides the expected result. A listed member may fail in
// other ways but never with member-not-found, and an unlisted one must fail with exactly that
// error.
TEST_F(Protocol, MembersAKindDoesNotOfferFailWithMemberNotFound)
{
    for (int kind : kAllKinds) {
        auto o = CreateObjectOfKind(kind);
        ASSERT_TRUE(o) << kind;
        EXPECT_EQ(o->ActionType, kind);
        const QStringList m = o->Members();
        // `m` and `o` are captured by reference, so each check uses the current kind of the loop.
        auto expectOffered = [&](const char* name, const std::function<void()>& call) {
            const int err = ErrorOf(call);
            if (m.contains(QString::fromLatin1(name)))
                EXPECT_NE(err, ErrMemberNotFound) << o->ClassName().toStdString() << "." << name;
            else
                EXPECT_EQ(err, ErrMemberNotFound) << o->ClassName().toStdString() << "." << name;
        };
        expectOffered("oTop", [&] { (void)o->oTop(); });
        expectOffered("oLeft", [&] { o->oLeft(10); });
        expectOffered("Visible", [&] { (void)o->Visible(); });
        expectOffered("Backup", [&] { o->Backup(); });
        expectOffered("Restore", [&] { o->Restore(); });
        expectOffered("Reset", [&] { o->Reset(); });
        expectOffered("value", [&] { (void)o->value(); });
        // Change is given a fresh object of the same kind, so a failure can only come from the
        // member not being offered.
        expectOffered("Change", [&] { auto same = CreateObjectOfKind(kind); o->Change(*same); });
        expectOffered("Update", [&] { o->Update(false); });
        EXPECT_TRUE(m.contains(QStringLiteral("Read_String")));
    }
    // NoClass reports ActionType -1, and even Activate fails on it.
    NoClass none;
    EXPECT_EQ(none.ActionType, -1);
    EXPECT_EQ(ErrorOf([&] { none.Activate(); }), ErrMemberNotFound);
    EXPECT_EQ(SxError(ErrMemberNotFound).description(), QStringLiteral("Object doesn't support this property or method"));
}

// The image, drag and image button each draw from one shared count, giving 1, 2 and 3, while
// labels and main buttons keep their own counts. The hot spot gets no control and reports
// IsDisplayable 0, where the image reports -1.
TEST_F(Protocol, CreationTakesTheNextFreeIndexOfTheControlType)
{
    Engine().CurrentList = INTERACTION_LIST;
    auto image = CreateObjectOfKind(KindImage);
    auto drag = CreateObjectOfKind(KindDragDrop);
    auto button = CreateObjectOfKind(KindImageButton);
    auto label1 = CreateObjectOfKind(KindLabel);
    auto label2 = CreateObjectOfKind(KindLabel);
    auto hot = CreateObjectOfKind(KindHotSpot);
    auto main = CreateObjectOfKind(KindMainButton);
    // All picture sets share one numbering, whatever set the element belongs to.
    EXPECT_EQ(image->ActionControl->SetName(), QStringLiteral("FXImage"));
    EXPECT_EQ(drag->ActionControl->SetName(), QStringLiteral("DragDrop"));
    EXPECT_EQ(image->ActionControl->Index(), 1);
    EXPECT_EQ(drag->ActionControl->Index(), 2);
    EXPECT_EQ(button->ActionControl->Index(), 3);
    EXPECT_EQ(label1->ActionControl->Index(), 1);
    EXPECT_EQ(label2->ActionControl->Index(), 2);
    EXPECT_EQ(main->ActionControl->Index(), 1);
    EXPECT_FALSE(hot->ActionControl);
    EXPECT_EQ(hot->IsDisplayable, 0);
    EXPECT_EQ(image->IsDisplayable, -1);
    EXPECT_EQ(main->HasFeedback, -1);
    EXPECT_EQ(main->HasKey, -1);
    EXPECT_EQ(image->Location, INTERACTION_LIST);
    EXPECT_EQ(image->ResponseID, -1);
    EXPECT_EQ(image->ChangedBy, -1);
    // The next free index is one past the highest in use. Picture kinds answer 4, labels 3, and
    // check boxes 1 because none exists yet. Kind code 69 also answers 4.
    EXPECT_EQ(NextControlIndex(KindImage), 4);
    EXPECT_EQ(NextControlIndex(KindDragDrop), 4);
    EXPECT_EQ(NextControlIndex(KindLabel), 3);
    EXPECT_EQ(NextControlIndex(KindCheckBox), 1);
    EXPECT_EQ(NextControlIndex(69), 4);
    // The template stays hidden at index 0.
    HostedControl* tmpl = Controls().Element(QStringLiteral("FXImage"), 0);
    ASSERT_TRUE(tmpl);
    EXPECT_FALSE(tmpl->isVisible());

    // Teardown unloads the element; the highest index in use goes down with it.
    QPointer<HostedControl> c = button->ActionControl.data();
    button.reset();
    EXPECT_TRUE(c.isNull() || c->parent() == nullptr);
    EXPECT_EQ(Controls().Element(QStringLiteral("FXImage"), 3), nullptr);
    // Index 3 was the highest in use, so freeing it brings the next free picture index back to 3.
    EXPECT_EQ(NextControlIndex(KindImage), 3);
}

// Left, top, width and height are whole twips. 100.5 becomes 100 and 101.5 becomes 102.
TEST_F(Protocol, GeometryIsWholeTwips)
{
    auto o = CreateObjectOfKind(KindImage);
    o->ActionControl->SetLeft(100.5f);
    EXPECT_EQ(o->oLeft(), 100); // half to even
    o->ActionControl->SetLeft(101.5f);
    EXPECT_EQ(o->oLeft(), 102);
    o->oLeft(100);
    EXPECT_EQ(o->ActionControl->Left(), 100.0f);
    o->oTop(1500);
    o->oWidth(3000);
    o->oHeight(750);
    // At 15 twips a pixel: left 100/15 = 6.67, which gives 7; top 1500/15 = 100; width 3000/15 =
    // 200; height 750/15 = 50.
    EXPECT_EQ(o->ActionControl->geometry(), QRect(7, 100, 200, 50)); // 15 twips a pixel
    // A failing width write is logged under the kind's name and goes on.
    LogRecorder log;
    Settings().ErrorLogging = true;
    o->oWidth(-5);
    EXPECT_TRUE(log.Has(QStringLiteral("ImageClass.Property Let oWidth")));
    // The refused width leaves the earlier 3000 in place.
    EXPECT_EQ(o->oWidth(), 3000);
}

TEST_F(Protocol, SizeWritesTheControlRefusesAreLoggedIgnoredOrPassedOnByKind)
{
    // Every kind shown through a control keeps its place and size there; a width the
    // control refuses never stops the caller (some kinds log it), a refused height is
    // ignored by some kinds and goes to the caller in the others.
    struct Case {
        int kind;
        const char* widthLog; // nullptr: the refusal is ignored without a log line
        bool heightIgnored;
    } cases[] = {
        {KindImage, "ImageClass.Property Let oWidth", true},
        {KindBackground, nullptr, false},
        {KindVideo, nullptr, false},
        {KindLabel, nullptr, false},
        {KindMainButton, nullptr, true},
        {KindImageButton, nullptr, false},
        {KindTXText, nullptr, false},
        {KindDragDrop, nullptr, false},
        {KindCheckBox, "CheckBoxClass.Property Let oWidth", false},
        {KindFieldText, "FieldTextClass.Property Let oWidth", false},
        {KindMedia, nullptr, false},
        {KindRadioButton, nullptr, false},
        {KindIpix, nullptr, true},
    };
    // Logging stays on for the whole table, so kinds with a widthLog entry do write their line.
    Settings().ErrorLogging = true;
    for (const Case& c : cases) {
        // Field text takes its control when it reads its record.
        auto o = c.kind == KindFieldText ? ReadObject(c.kind, QStringLiteral("[FIELDTEXTOBJECT]"), Common(1, QStringLiteral("F")))
                                         : CreateObjectOfKind(c.kind);
        ASSERT_TRUE(o && o->ActionControl) << c.kind;
        const std::string name = o->ClassName().toStdString();
        o->oLeft(120);
        o->oTop(240);
        o->oWidth(360);
        o->oHeight(480);
        // The control holds the values as floating twips, and they must match exactly what was
        // written.
        EXPECT_EQ(QRectF(o->ActionControl->Left(), o->ActionControl->Top(), o->ActionControl->Width(),
                         o->ActionControl->Height()),
                  QRectF(120, 240, 360, 480))
            << name;
        EXPECT_EQ(QRect(o->oLeft(), o->oTop(), o->oWidth(), o->oHeight()), QRect(120, 240, 360, 480)) << name;

        // A new recorder for each kind means the count below covers only this kind's width
        // refusal.
        LogRecorder log;
        EXPECT_EQ(ErrorOf([&] { o->oWidth(-5); }), 0) << name;
        if (c.widthLog) {
            ASSERT_EQ(log.events.size(), 1) << name;
            EXPECT_EQ(log.events[0].proc, QString::fromLatin1(c.widthLog));
            // The logged line carries ErrInvalidCall as its number, while the call itself returns
            // normally.
            EXPECT_EQ(log.events[0].number, ErrInvalidCall) << name;
        } else {
            EXPECT_TRUE(log.events.isEmpty()) << name;
        }
        // The refused height either returns normally or throws ErrInvalidCall, as the table says
        // for that kind.
        EXPECT_EQ(ErrorOf([&] { o->oHeight(-5); }), c.heightIgnored ? 0 : int(ErrInvalidCall)) << name;
        // Neither refused write changes the stored size of 360 by 480.
        EXPECT_EQ(o->oWidth(), 360) << name;
        EXPECT_EQ(o->oHeight(), 480) << name;
    }
}

// The defaults describe a kind that shares none of these fields: button type 0, option 0, not
// keyed, both keys left at "-", and an empty caption.
TEST_F(Protocol, FieldsSeveralKindsShareAnswerNeutrallyForTheOthers)
{
    struct Want {
        int16_t buttonType = 0;
        int32_t optionId = 0;
        bool keyed = false;
        QString key1 = QStringLiteral("-"), key2 = QStringLiteral("-"); // "-": left as it was
        QString caption;
    };
    for (int kind : kAllKinds) {
        auto o = CreateObjectOfKind(kind);
        ASSERT_TRUE(o) << kind;
        Want want;
        // Main button, image button and hot spot report keys. Whichever key was not set comes back
        // as "", so KeysOf writes both outputs whenever it returns true.
        if (auto b = std::dynamic_pointer_cast<MainButtonClass>(o)) {
            b->ButtonType = 3, b->OptionID = 42, b->Key1 = "A", b->Key2 = "B", b->Caption = "Go [X]";
            want = {3, 42, true, "A", "B", "Go [X]"};
        } else if (auto b = std::dynamic_pointer_cast<ImageButtonClass>(o)) {
            b->ButtonType = 2, b->OptionID = 7, b->Key1 = "C";
            want = {2, 7, true, "C", ""};
        } else if (auto h = std::dynamic_pointer_cast<HotSpotClass>(o)) {
            h->ButtonType = 3, h->OptionID = 9, h->Key2 = "D";
            want = {3, 9, true, "", "D"};
        } else if (auto c = std::dynamic_pointer_cast<CheckBoxClass>(o)) {
            c->Caption = "Tick";
            want.caption = "Tick";
        } else if (auto r = std::dynamic_pointer_cast<RadioButtonClass>(o)) {
            r->Caption = "Pick";
            want.caption = "Pick";
        }
        const std::string name = o->ClassName().toStdString();
        EXPECT_EQ(o->ButtonTypeOf(), want.buttonType) << name;
        EXPECT_EQ(o->OptionIdOf(), want.optionId) << name;
        QString k1 = QStringLiteral("-"), k2 = QStringLiteral("-");
        EXPECT_EQ(o->KeysOf(k1, k2), want.keyed) << name;
        EXPECT_EQ(k1, want.key1) << name;
        EXPECT_EQ(k2, want.key2) << name;
        EXPECT_EQ(o->CaptionOf(), want.caption) << name;
    }
}

// The first Change has an equal object, so it logs only a NUL, then STARTCHANGE= with the other
// object's ID. ChangedBy becomes 11, and ResponseID keeps 5.
TEST_F(Protocol, ChangeLogsOldValuesAfterItsMarker)
{
    auto original = ReadObject(KindImage, QStringLiteral("[IMAGEOBJECT]"), Common(10, QStringLiteral("Orig")));
    auto same = ReadObject(KindImage, QStringLiteral("[IMAGEOBJECT]"),
                           Common(11, QStringLiteral("Same"), {QStringLiteral("ChangeID=1"), QStringLiteral("OriginalID=10")})
                               .replaceInStrings(QStringLiteral("ChangeAction=False"), QStringLiteral("ChangeAction=True")));
    original->ActionControl->Move(100, 200, 300, 400);
    same->ActionControl->Move(100, 200, 300, 400);
    original->ResponseID = 5;
    original->Change(*same);
    // Nothing differs: the marker alone, and the response stays.
    EXPECT_EQ(original->ChangedProperties, QString(QChar(0)) + QStringLiteral("STARTCHANGE=11"));
    EXPECT_EQ(original->ResponseID, 5);
    EXPECT_EQ(original->ChangedBy, 11);

    auto moved = ReadObject(KindImage, QStringLiteral("[IMAGEOBJECT]"), Common(12, QStringLiteral("Move")));
    moved->ActionControl->Move(250.5f, 200, 300, 400);
    moved->PictureName = QStringLiteral("NEW.BMP");
    original->PictureName = QStringLiteral("OLD.BMP");
    // This second Change appends its own marker for ID 12, then the old values that differ:
    // Left=100 before FileName=OLD.BMP, each preceded by a NUL. The new left of 250.5 and the new
    // picture name are taken over, OriginalLeft keeps 100, SizePositionChange becomes -1 and
    // ResponseID is reset to -1.
    original->Change(*moved);
    const QString nul(QChar(0));
    EXPECT_EQ(original->ChangedProperties, nul + QStringLiteral("STARTCHANGE=11") + nul + QStringLiteral("STARTCHANGE=12") +
                                               nul + QStringLiteral("Left=100") + nul + QStringLiteral("FileName=OLD.BMP"));
    EXPECT_EQ(original->ActionControl->Left(), 250.5f);
    EXPECT_EQ(original->OriginalLeft, 100);
    EXPECT_EQ(original->SizePositionChange, -1);
    EXPECT_EQ(original->ResponseID, -1);
    EXPECT_EQ(original->PictureName, QStringLiteral("NEW.BMP"));
    // The changing object ends up with the same log text as the one it changed.
    EXPECT_EQ(moved->ChangedProperties, original->ChangedProperties);
}

// Only `listed` is added to the collection. Both controls get FXEnabled and are shown, but the
// handler must see one EffectFinished event, for ID 77 at its control's index.
TEST_F(Protocol, EventsReachTheObjectNamedByTheTag)
{
    Engine().CurrentList = ACTION_LIST;
    auto listed = ReadObject(KindImage, QStringLiteral("[IMAGEOBJECT]"), Common(77, QStringLiteral("Listed")));
    auto stray = ReadObject(KindImage, QStringLiteral("[IMAGEOBJECT]"), Common(78, QStringLiteral("Stray")));
    Add_To_ObjectCollection(listed, SegmentInsertPosition());
    QVector<std::pair<int32_t, int>> seen;
    SetControlEventHandler([&](LessonObject& o, HostedControl& c, const ControlEvent& e) {
        seen.append({o.ID, c.Index()});
        EXPECT_EQ(e.kind, ControlEvent::EffectFinished);
    });
    listed->ActionControl->SetProp(QStringLiteral("FXEnabled"), true);
    stray->ActionControl->SetProp(QStringLiteral("FXEnabled"), true);
    listed->Visible(true);
    stray->Visible(true); // not on the list: ignored
    // The events are handled only once the event queue is run, so the checks come after
    // processEvents.
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].first, 77);
    EXPECT_EQ(seen[0].second, listed->ActionControl->Index());
}

// A small real PNG loads at 8 by 4. A bitmap whose header claims a huge size, and a file that is
// not a picture, both load as a null image.
TEST(Pictures, LoadedUnderAnAllocationLimit)
{
    QTemporaryDir dir;
    const QString good = dir.path() + QStringLiteral("/ok.png");
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(good));
    EXPECT_EQ(LoadPictureFile(good).size(), QSize(8, 4));

    // A bitmap header that claims 60000 x 60000 pixels must be refused without decoding.
    QByteArray bmp(54, '\0');
    // Writes a 32-bit value least significant byte first, the byte order of the bitmap header.
    auto put32 = [&](int at, uint32_t v) { for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xFF); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Standard bitmap header fields: file size 70, pixel data at 54, info header size 40, width
    // and height 60000 each, one plane, 24 bits a pixel. That needs about 60000 × 60000 × 3 bytes,
    // close to 10.8 GB, while only 16 bytes follow.
    put32(2, 54 + 16);
    put32(10, 54);
    put32(14, 40);
    put32(18, 60000);
    put32(22, 60000);
    bmp[26] = 1;
    bmp[28] = 24;
    bmp.append(QByteArray(16, '\0'));
    const QString huge = dir.path() + QStringLiteral("/huge.bmp");
    sxtest::WriteFile(huge, bmp);
    QString why;
    // The second argument receives a reason, and it must not be empty when the load is refused.
    EXPECT_TRUE(LoadPictureFile(huge, &why).isNull());
    EXPECT_FALSE(why.isEmpty());

    const QString junk = dir.path() + QStringLiteral("/junk.bmp");
    sxtest::WriteFile(junk, "not a picture at all");
    EXPECT_TRUE(LoadPictureFile(junk).isNull());
}
