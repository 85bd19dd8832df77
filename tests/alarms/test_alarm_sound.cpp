#include "platform/alarm_sound.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QTest>

// Which sound an alarm plays: the chosen file, else the sound theme's alarm sound.
class TestAlarmSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choosesTheFile();
};

void TestAlarmSound::choosesTheFile()
{
    TestEnv env;
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    const QString theme = env.MakeFolder(QStringLiteral("share/sounds/freedesktop/stereo"));
    const QString themeSound = theme + QStringLiteral("/alarm-clock-elapsed.oga");
    TestEnv::WriteFile(themeSound, "OggS");
    const QString own = env.Path(QStringLiteral("bell.wav"));
    TestEnv::WriteFile(own, "RIFF");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(env.Path(QStringLiteral("empty")) + u':' +
                                               env.Path(QStringLiteral("share"))));

    QCOMPARE(DefaultAlarmSoundFile(), themeSound);
    QCOMPARE(AlarmSoundSource(own), own);
    QCOMPARE(AlarmSoundSource(QString()), themeSound);
    QCOMPARE(AlarmSoundSource(env.Path(QStringLiteral("gone.wav"))), themeSound);
    QCOMPARE(AlarmSoundSource(env.Path()), themeSound);

    // The user's own data folder comes first.
    const QString mine = env.MakeFolder(QStringLiteral("data/sounds/freedesktop/stereo"));
    TestEnv::WriteFile(mine + QStringLiteral("/alarm-clock-elapsed.wav"), "RIFF");
    QCOMPARE(DefaultAlarmSoundFile(), mine + QStringLiteral("/alarm-clock-elapsed.wav"));

    qputenv("XDG_DATA_DIRS", QFile::encodeName(env.Path(QStringLiteral("empty"))));
    QDir(env.Path(QStringLiteral("data"))).removeRecursively();
    QCOMPARE(AlarmSoundSource(QString()), QString());
    qputenv("XDG_DATA_DIRS", oldDirs);
}

QTEST_GUILESS_MAIN(TestAlarmSound)
#include "test_alarm_sound.moc"
