/*
 * Tests which sound an alarm plays and what follows when it cannot be played. Sounds are written
 * into a test folder, and XDG_DATA_DIRS points there so that the installed theme does not take
 * part. The first test checks the choice of file by path alone. The others play through
 * MediaAlarmSound and watch its media player or its Started signal. The order is the chosen file,
 * the theme's alarm sound, then the bell, reported as an empty source.
 */
#include "platform/ui/alarm_sound.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTest>

namespace {
// A short, quiet WAV: 8 kHz, 8 bits, mono.
QByteArray TinyWav(int milliseconds)
{
    // 8 kHz gives 8 samples a millisecond, one byte each: 200 ms make 1600 bytes.
    const quint32 samples = quint32(8 * milliseconds);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while the numbers in a WAV header are
    // little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    // writeRawData adds no length prefix, which streaming a string with << would put into the
    // file.
    out.writeRawData("RIFF", 4);
    // The size counts what follows this field: 36 more header bytes and the samples, 1636 for 200
    // ms.
    out << quint32(36 + samples);
    out.writeRawData("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, PCM, one channel, 8000 samples and 8000 bytes a second, 1
    // byte a frame, 8 bits a sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1)
        << quint16(8);
    out.writeRawData("data", 4);
    out << samples;
    // 20 samples low and 20 high make a 200 Hz square wave. It swings 8 steps around 128, the
    // silent middle of unsigned 8-bit sound.
    for (quint32 i = 0; i < samples; ++i)
        out << quint8((i / 20) % 2 ? 136 : 120);
    return bytes;
}

// A sound theme of the test's own, with a good or an unplayable alarm sound, and the files
// the user may have chosen.
struct Sounds {
    // Declared first because the variable and the paths below are built from it.
    TestEnv env;
    ScopedEnv dataDirs{"XDG_DATA_DIRS", QFile::encodeName(env.Path(QStringLiteral("share")))};
    QString theme = env.MakeFolder(QStringLiteral("share/sounds/freedesktop/stereo")) +
                    QStringLiteral("/alarm-clock-elapsed.wav");
    QString good = env.Path(QStringLiteral("bell.wav"));
    QString bad = env.Path(QStringLiteral("broken.wav"));
    // This path is handed out but the file is not written, for the missing file cases.
    QString gone = env.Path(QStringLiteral("gone.wav"));

    explicit Sounds(const QByteArray& themeBytes)
    {
        TestEnv::WriteFile(good, TinyWav(200));
        TestEnv::WriteFile(bad, QByteArray(4096, '\x5a'));
        // Empty bytes mean a theme without an alarm sound, which leaves the bell as the last
        // resort.
        if (!themeBytes.isEmpty())
            TestEnv::WriteFile(theme, themeBytes);
    }
};
}  // namespace

// Which sound an alarm plays: the chosen file, else the sound theme's alarm sound.
class TestAlarmSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choosesTheFile();
    void playsAndLoops_data();
    void playsAndLoops();
    void fallsBack_data();
    void fallsBack();
};

void TestAlarmSound::choosesTheFile()
{
    TestEnv env;
    const QString theme = env.MakeFolder(QStringLiteral("share/sounds/freedesktop/stereo"));
    const QString themeSound = theme + QStringLiteral("/alarm-clock-elapsed.oga");
    // Four bytes are no playable sound, but the choice does not look at that; playing is where a
    // broken file is noticed.
    TestEnv::WriteFile(themeSound, "OggS");
    const QString own = env.Path(QStringLiteral("bell.wav"));
    TestEnv::WriteFile(own, "RIFF");
    // The first folder does not exist, so the search has to go on to the second entry.
    const ScopedEnv dataDirs("XDG_DATA_DIRS",
                             QFile::encodeName(env.Path(QStringLiteral("empty")) + u':' +
                                               env.Path(QStringLiteral("share"))));

    QCOMPARE(DefaultAlarmSoundFile(), themeSound);
    QCOMPARE(AlarmSoundSource(own), own);
    QCOMPARE(AlarmSoundSource(QString()), themeSound);
    QCOMPARE(AlarmSoundSource(env.Path(QStringLiteral("gone.wav"))), themeSound);
    // A folder exists but is no sound file, so it falls back to the theme like a missing file.
    QCOMPARE(AlarmSoundSource(env.Path()), themeSound);

    // The user's own data folder comes first.
    const QString mine = env.MakeFolder(QStringLiteral("data/sounds/freedesktop/stereo"));
    TestEnv::WriteFile(mine + QStringLiteral("/alarm-clock-elapsed.wav"), "RIFF");
    QCOMPARE(DefaultAlarmSoundFile(), mine + QStringLiteral("/alarm-clock-elapsed.wav"));

    const ScopedEnv noTheme("XDG_DATA_DIRS", QFile::encodeName(env.Path(QStringLiteral("empty"))));
    // With the user's folder gone and no theme in XDG_DATA_DIRS, no source is left and the result
    // is empty.
    QDir(env.Path(QStringLiteral("data"))).removeRecursively();
    QCOMPARE(AlarmSoundSource(QString()), QString());
}

void TestAlarmSound::playsAndLoops_data()
{
    QTest::addColumn<QString>("sound");
    // Empty stands for the generated WAV, whose path is not known until the test makes its own
    // folder.
    QTest::newRow("wav") << QString();
    // The desktop's own sound theme decodes wherever the default alarm sound does.
    QTest::newRow("oga") << QStringLiteral(
        "/usr/share/sounds/freedesktop/stereo/audio-volume-change.oga");
}

void TestAlarmSound::playsAndLoops()
{
    QFETCH(QString, sound);
    // Braces, because with round brackets this line would declare a function.
    Sounds files{QByteArray()};
    const QString file = sound.isEmpty() ? files.good : sound;
    if (!QFileInfo::exists(file))
        QSKIP("the sound theme is not installed");
    MediaAlarmSound player;
    player.Play(file, true);
    QCOMPARE(player.Source(), file);
    const QMediaPlayer& media = *player.Player();
    QCOMPARE(media.loops(), int(QMediaPlayer::Infinite));
    // Either outcome ends the wait: an error, which skips the test below, or a position that shows
    // playback has begun.
    QTRY_VERIFY_WITH_TIMEOUT(media.error() != QMediaPlayer::NoError || media.position() > 0, 30000);
    if (media.error() != QMediaPlayer::NoError)
        QSKIP(qPrintable(QStringLiteral("this media backend cannot play it here (no audio "
                                        "output or no decoder: \"%1\"); the fallback is tested")
                             .arg(media.errorString())));
    QVERIFY(media.duration() > 0);
    // Well past the end of the short sound.
    QTest::qWait(int(3 * media.duration()) + 300);
    QCOMPARE(media.playbackState(), QMediaPlayer::PlayingState);
    QVERIFY(media.mediaStatus() != QMediaPlayer::EndOfMedia);
    player.Stop();
    QCOMPARE(media.playbackState(), QMediaPlayer::StoppedState);

    player.Play(file, false);
    QCOMPARE(media.loops(), 1);
    // Without looping the sound ends by itself. The source stays the file, so a normal end is not
    // taken for a failure that needs a fallback.
    QTRY_COMPARE_WITH_TIMEOUT(media.mediaStatus(), QMediaPlayer::EndOfMedia, 30000);
    QCOMPARE(player.Source(), file);
}

void TestAlarmSound::fallsBack_data()
{
    const QByteArray broken(4096, '\x5a');
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("themeSound");
    QTest::addColumn<QStringList>("started");  // "" for the bell
    const QStringList toTheme{QStringLiteral("bad"), QStringLiteral("theme")};
    // The broken file is started and fails before the theme's sound follows. A missing file is
    // never started, so the lists for "gone" begin with the fallback.
    QTest::newRow("unplayable file") << "bad" << TinyWav(200) << toTheme;
    QTest::newRow("missing file") << "gone" << TinyWav(200) << QStringList{"theme"};
    QTest::newRow("unplayable file and default") << "bad" << broken << (toTheme + QStringList{""});
    QTest::newRow("unplayable file, no default") << "bad" << QByteArray() << QStringList{"bad", ""};
    QTest::newRow("missing file, no default") << "gone" << QByteArray() << QStringList{""};
}

void TestAlarmSound::fallsBack()
{
    QFETCH(QString, chosen);
    QFETCH(QByteArray, themeSound);
    QFETCH(QStringList, started);
    Sounds files(themeSound);
    const QString file = chosen == QLatin1String("bad") ? files.bad : files.gone;
    MediaAlarmSound sound;
    QStringList tried;
    // Connected before Play, so that the first sound started is recorded too.
    connect(&sound, &MediaAlarmSound::Started, this, [&](const QString& source) {
        tried.append(source == files.bad     ? QStringLiteral("bad")
                     : source == files.theme ? QStringLiteral("theme")
                                             : source);
    });
    sound.Play(file, true);
    // Waits for at least the expected number of starts. The pause after it gives a surplus one
    // time to appear.
    QTRY_VERIFY_WITH_TIMEOUT(tried.size() >= started.size(), 5000);
    // Settled: no sound is retried.
    QTest::qWait(500);
    // A good default sound fails only where nothing plays at all (no audio output); the bell
    // then follows it.
    if (themeSound.startsWith("RIFF") && tried.size() == started.size() + 1 &&
        tried.last().isEmpty() && sound.Player()->error() != QMediaPlayer::NoError)
        tried.removeLast();
    QCOMPARE(tried, started);
    // The fallback must go on looping as asked for. There may be no player when nothing but the
    // bell was used.
    if (sound.Player())
        QCOMPARE(sound.Player()->loops(), int(QMediaPlayer::Infinite));
}

QTEST_MAIN(TestAlarmSound)
#include "test_alarm_sound.moc"
