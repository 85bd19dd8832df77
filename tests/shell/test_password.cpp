/*
 * Tests the start-up password from its stored text up to the two dialogs that ask for it and
 * change it. The value lives in keys::Item0 and may be empty, in the older reversible form, or a
 * salted hash; a hash that cannot be read is a state of its own. The dialog tests run without a
 * user: ConfirmStartupPassword is handed a function that gets the dialog, fills it in, presses its
 * buttons and returns its result. Messages are recorded by the fixture's prompts and compared with
 * the expected texts.
 */
#include "base/message_ids.h"
#include "base/ui/widget_prompts.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/password.h"
#include "shell/ui/set_password_dialog.h"
#include "shell/ui/startup_password_dialog.h"
#include "tests/support/app_fixture.h"
#include "tests/support/widget_helpers.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// The start-up password: its stored forms, the prompt and the setup dialog.
class TestPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void legacyTransform_data();
    void legacyTransform();
    void hashedFormIsSaltedAndVerified();
    void startupPrompt_data();
    void startupPrompt();
    void wrongPasswordIsToldOverThePrompt();
    void legacyValueIsRewrittenAtFirstEntry();
    void damagedStoredValueIsSaidSo_data();
    void damagedStoredValueIsSaidSo();
    void setupChecks_data();
    void setupChecks();
    void whenThePromptIsDue_data();
    void whenThePromptIsDue();
};

namespace {
// A quick count for tests; the program's own is checked once.
constexpr int FewIterations = 1000;

// Finds the box by object name and replaces its whole content, so a second try needs no clearing
// first.
void Type(QDialog& dialog, const char* box, const QString& text)
{
    FindWidget<QLineEdit>(&dialog, box)->setText(text);
}
void Press(QDialog& dialog, const char* button)
{
    // click() acts at once and without the dialog being shown, but does nothing on a disabled
    // button.
    FindWidget<QPushButton>(&dialog, button)->click();
}
}  // namespace

void TestPassword::legacyTransform_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    // Pairs exchanged, then each character raised by its 1-based position.
    QTest::newRow("even") << QStringLiteral("abcd") << QStringLiteral("ccgg");
    // "abcd" becomes "badc" by exchange, and raising by 1, 2, 3 and 4 gives "ccgg". In "abc" the
    // last letter has no partner and stays in place: "bac" becomes "ccf".
    QTest::newRow("odd keeps the last last") << QStringLiteral("abc") << QStringLiteral("ccf");
    QTest::newRow("empty") << QString() << QString();
    // 0xFF raised by 1 is 0x100, of which the low byte 0x00 is kept.
    QTest::newRow("wraps at 256") << QString(QChar(0xFF)) << QString(QChar(0x00));
}

void TestPassword::legacyTransform()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(LegacyTransform(text), stored);
}

void TestPassword::hashedFormIsSaltedAndVerified()
{
    // The count passed in becomes part of the text, which is how a later check knows how many
    // rounds to repeat.
    const QString a = HashPassword(QStringLiteral("secret"), FewIterations);
    const QString b = HashPassword(QStringLiteral("secret"), FewIterations);
    QVERIFY(a.startsWith(QStringLiteral("$pbkdf2-sha256$1000$")));
    QVERIFY(a != b);  // a fresh salt each time
    QCOMPARE(VerifyPassword(QStringLiteral("secret"), a), PasswordMatch::Yes);
    QCOMPARE(VerifyPassword(QStringLiteral("Secret"), a), PasswordMatch::No);
    QCOMPARE(VerifyPassword(QString(), a), PasswordMatch::No);
    QVERIFY(!a.contains(QStringLiteral("secret")));
    // A damaged value matches nothing, not even its legacy reading.
    QString damaged = a;
    // Cutting four characters shortens the digest at the end. The answer has to be Damaged and not
    // No, since the prompt shows a different message for each.
    damaged.chop(4);
    QCOMPARE(VerifyPassword(QStringLiteral("secret"), damaged), PasswordMatch::Damaged);
    // IsPassword gives a plain yes or no, so a damaged value has to come out as no.
    QVERIFY(!IsPassword(QStringLiteral("secret"), damaged));
    // No password stored: only an empty entry passes.
    QCOMPARE(VerifyPassword(QString(), QString()), PasswordMatch::Yes);
    QCOMPARE(VerifyPassword(QStringLiteral("x"), QString()), PasswordMatch::No);
    // The program's own form carries its work factor.
    QVERIFY(HashPassword(QStringLiteral("secret"))
                .startsWith(QStringLiteral("$pbkdf2-sha256$600000$")));
}

void TestPassword::startupPrompt_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("tries");
    QTest::addColumn<int>("wrongTold");
    // An empty stored value accepts an empty entry, so one press of OK passes and nothing is told.
    QTest::newRow("no password set: empty box passes") << QString() << QStringList{QString()} << 0;
    // The first two tries are the beginning and the end of the password, which shows that a
    // partial match is not enough.
    QTest::newRow("wrong twice, then right")
        << HashPassword(QStringLiteral("open sesame"), FewIterations)
        << QStringList{QStringLiteral("open"), QStringLiteral("sesame"),
                       QStringLiteral("open sesame")}
        << 2;
}

void TestPassword::startupPrompt()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, tries);
    QFETCH(int, wrongTold);
    AppFixture f;
    f.store.Write(keys::Item0, stored);
    const bool confirmed = ConfirmStartupPassword(
        f.store, f.prompts,
        [&tries](QDialog& d) {
            // All tries go into the same dialog, because a wrong one leaves it open. The loop
            // stops at the first accepted entry.
            for (const QString& t : tries) {
                Type(d, "Edit1", t);
                Press(d, "btnOK");
                if (d.result() == QDialog::Accepted)
                    break;
            }
            return d.result();
        },
        nullptr);
    QVERIFY(confirmed);
    QCOMPARE(f.prompts.messages.size(), wrongTold);
    for (const QString& m : f.prompts.messages)
        QCOMPARE(m, MessageText(792));
    // Cancel ends the prompt unconfirmed.
    QVERIFY(!ConfirmStartupPassword(
        f.store, f.prompts,
        [](QDialog& d) {
            Press(d, "btnCancel");
            return d.result();
        },
        nullptr));
}

void TestPassword::wrongPasswordIsToldOverThePrompt()
{
    // At start-up and at a restore from the tray the main window is hidden: the box belongs to
    // the prompt and stays on top with it, so the prompt takes its clicks again after OK.
    AppFixture f;
    f.store.Write(keys::Item0, HashPassword(QStringLiteral("secret"), FewIterations));
    QWidget hiddenMain;
    WidgetPrompts prompts(f.store, &hiddenMain);
    // Set by the function that drives the prompt and read by the one that drives the box; the box
    // appears while the prompt's OK is being handled.
    QDialog* prompt = nullptr;
    QList<bool> overThePrompt;
    bool onTop = false;
    prompts.SetRunner([&](QDialog& box) {
        overThePrompt.append(prompt && box.parentWidget() == prompt);
        onTop = box.windowFlags() & Qt::WindowStaysOnTopHint;
        // open() shows the box without waiting, so the click on OK can follow in the same
        // function. The cast relies on the box being a QMessageBox, which is what gives access to
        // its standard button.
        box.open();
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
        return box.result();
    });
    const bool confirmed = ConfirmStartupPassword(
        f.store, prompts,
        [&](QDialog& d) {
            prompt = &d;
            // The prompt is really opened here, as the test is about how the box relates to a
            // visible prompt while the main window stays hidden.
            d.open();
            Type(d, "Edit1", QStringLiteral("wrong"));
            Press(d, "btnOK");
            Type(d, "Edit1", QStringLiteral("secret"));
            Press(d, "btnOK");
            return d.result();
        },
        &hiddenMain);
    QVERIFY(confirmed);
    // One entry per box shown: a single true means that the wrong try raised exactly one box, that
    // the prompt was its parent, and that the right try raised none.
    QCOMPARE(overThePrompt, QList<bool>{true});
    QVERIFY(onTop);
}

void TestPassword::legacyValueIsRewrittenAtFirstEntry()
{
    AppFixture f;
    // "tulip" is stored as "vvlpu": the exchange gives "utilp", and raising by 1 to 5 does the
    // rest.
    f.store.Write(keys::Item0, LegacyTransform(QStringLiteral("tulip")));
    auto answer = [](const QString& text) {
        // The text is captured by value, because the function returned here is called after
        // answer() has finished.
        return [text](QDialog& d) {
            Type(d, "Edit1", text);
            Press(d, "btnOK");
            return d.result();
        };
    };
    QVERIFY(ConfirmStartupPassword(f.store, f.prompts, answer(QStringLiteral("tulip")), nullptr));
    const QString stored = f.store.Read(keys::Item0);
    QVERIFY(stored.startsWith(QStringLiteral("$pbkdf2-sha256$")));
    QCOMPARE(VerifyPassword(QStringLiteral("tulip"), stored), PasswordMatch::Yes);
    // The new hash must be made from the password as typed. Had the older stored text been hashed
    // instead, this check would answer Yes.
    QCOMPARE(VerifyPassword(LegacyTransform(QStringLiteral("tulip")), stored), PasswordMatch::No);
}

namespace {
// The hashed form of "secret" with one of its parts replaced.
QString WithPart(int part, const QString& text)
{
    // The text starts with the separator, so splitting gives an empty part, the marker, the count,
    // the salt and the digest. Part 0 is therefore the count at index 2, and part 1 the salt at
    // index 3.
    QStringList parts = HashPassword(QStringLiteral("secret"), FewIterations).split(u'$');
    parts[part + 2] = text;  // after the empty start and the marker's name
    return parts.join(u'$');
}
}  // namespace

void TestPassword::damagedStoredValueIsSaidSo_data()
{
    QTest::addColumn<QString>("stored");
    const QString salt16 = QString::fromLatin1(QByteArray(16, 's').toBase64());
    // 2000000000 still fits in an int, so it has to be refused by a limit and not by a failed
    // conversion. Accepting it would make the check run for a very long time.
    QTest::newRow("two thousand million iterations") << WithPart(0, QStringLiteral("2000000000"));
    QTest::newRow("over ten million iterations") << WithPart(0, QStringLiteral("10000001"));
    QTest::newRow("no iteration count") << WithPart(0, QString());
    // "1e3" would be 1000 if read as a floating-point number; only a plain whole number counts.
    QTest::newRow("a count that is no number") << WithPart(0, QStringLiteral("1e3"));
    QTest::newRow("short salt") << WithPart(1, QString::fromLatin1(QByteArray(8, 's').toBase64()));
    // One character in the middle is swapped for "!", which leaves the length at 24, so the
    // refusal must come from the character and not from the size.
    QTest::newRow("salt that is no base64") << WithPart(1, salt16.left(10) + u'!' + salt16.mid(11));
    QTest::newRow("truncated digest")
        << HashPassword(QStringLiteral("secret"), FewIterations).chopped(4);
    QTest::newRow("a part missing") << QStringLiteral("$pbkdf2-sha256$1000$") + salt16;
}

void TestPassword::damagedStoredValueIsSaidSo()
{
    QFETCH(QString, stored);
    AppFixture f;
    f.store.Write(keys::Item0, stored);
    bool stayedOpen = false;
    const bool confirmed = ConfirmStartupPassword(
        f.store, f.prompts,
        [&stayedOpen](QDialog& d) {
            d.open();
            // The right password is typed on purpose: even that must not pass against a damaged
            // value.
            Type(d, "Edit1", QStringLiteral("secret"));
            Press(d, "btnOK");
            // Visibility is noted between OK and Cancel, since Cancel closes the dialog and would
            // hide the difference.
            stayedOpen = d.isVisible();
            Press(d, "btnCancel");
            return d.result();
        },
        nullptr);
    QVERIFY(!confirmed);
    QVERIFY(stayedOpen);
    // Not the ordinary "wrong password": no password can match, and the way out is told.
    QCOMPARE(f.prompts.messages, QStringList{MessageText(msg::StoredPasswordDamaged)});
    QVERIFY(MessageText(msg::StoredPasswordDamaged)
                .contains(QStringLiteral("tasklane-cli config set Other Item0")));
    QCOMPARE(f.store.Read(keys::Item0), stored);  // left for the user to remove
}

void TestPassword::setupChecks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<int>("message");  // 0: accepted
    // Hashed once and shared by the rows that need it. The message column holds the number of the
    // expected text.
    const QString stored = HashPassword(QStringLiteral("first"), FewIterations);
    QTest::newRow("first password") << QString() << QString() << "tulip"
                                    << "tulip" << 0;
    // Four characters are refused, while the five of "tulip" are accepted in the rows around it.
    QTest::newRow("four characters") << QString() << QString() << "tuli"
                                     << "tuli" << 784;
    QTest::newRow("confirmation differs in case") << QString() << QString() << "tulip"
                                                  << "Tulip" << 785;
    QTest::newRow("old one wrong") << stored << "frist"
                                   << "tulip"
                                   << "tulip" << 783;
    QTest::newRow("old one right") << stored << "first"
                                   << "tulip"
                                   << "tulip" << 0;
    // The old password typed here is the right one, but with four characters cut from the stored
    // hash it cannot be confirmed, so the setup has its own message for this.
    QTest::newRow("stored one damaged") << stored.chopped(4) << "first"
                                        << "tulip"
                                        << "tulip" << msg::StoredPasswordDamagedInSetup;
}

void TestPassword::setupChecks()
{
    QFETCH(QString, stored);
    QFETCH(QString, old);
    QFETCH(QString, fresh);
    QFETCH(QString, confirm);
    QFETCH(int, message);
    AppFixture f;
    f.store.Write(keys::Item0, stored);
    SetPasswordDialog dialog(f.store, f.prompts);
    // The box for the old password is enabled only when there is one to ask for. Filling it in
    // below works in either case, as setText() does not need an enabled box.
    QCOMPARE(FindWidget<QLineEdit>(&dialog, "edOld")->isEnabled(), !stored.isEmpty());
    Type(dialog, "edOld", old);
    Type(dialog, "edNew", fresh);
    Type(dialog, "edConfirm", confirm);
    Press(dialog, "btnOK");
    if (message == 0) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.NewPassword(), fresh);
        QVERIFY(f.prompts.messages.isEmpty());
    } else {
        // A QDialog reports 0, which is Rejected, until it is finished, so this value fits a
        // dialog that refused the entry.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));  // still open
        QCOMPARE(f.prompts.messages, QStringList{MessageText(message)});
    }
    QCOMPARE(f.store.Read(keys::Item0), stored);  // the caller stores the new one
}

void TestPassword::whenThePromptIsDue_data()
{
    QTest::addColumn<bool>("protection");
    QTest::addColumn<int>("everyInfo");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("due");
    QTest::newRow("off") << false << 0 << false << false;
    QTest::newRow("at start-up") << true << 0 << false << true;
    QTest::newRow("at start-up, started minimized") << true << 0 << true << true;
    QTest::newRow("every activation") << true << 1 << false << true;
    // The one row with protection on that is not due at start: the prompt is put off because the
    // window is not shown yet.
    QTest::newRow("every activation, started minimized: at the first restore")
        << true << 1 << true << false;
}

void TestPassword::whenThePromptIsDue()
{
    QFETCH(bool, protection);
    QFETCH(int, everyInfo);
    QFETCH(bool, minimized);
    QFETCH(bool, due);
    AppFixture f;
    // The answer is worked out from these three settings in the store, so no window is needed.
    f.store.Write(keys::MoreInfo, protection);
    f.store.Write(keys::EveryInfo, everyInfo);
    f.store.Write(keys::RunMinimized, minimized);
    QCOMPARE(PasswordDueAtStart(f.store), due);
}

QTEST_MAIN(TestPassword)
#include "test_password.moc"
