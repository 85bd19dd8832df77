#include "platform/ui/alarm_sound.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QStandardPaths>
#include <QUrl>

QString DefaultAlarmSoundFile()
{
    // The sound theme layout: <data dir>/sounds/<theme>/<profile>/<name>.<ext>.
    const QStringList folders =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& folder : folders) {
        for (const char* ext : {"oga", "ogg", "wav"}) {
            QString file = QDir(folder).filePath(
                QStringLiteral("sounds/freedesktop/stereo/alarm-clock-elapsed.") +
                QLatin1String(ext));
            if (QFileInfo(file).isReadable())
                return file;
        }
    }
    return QString();
}

QString AlarmSoundSource(const QString& chosen)
{
    const QFileInfo info(chosen);
    if (!chosen.isEmpty() && info.isFile() && info.isReadable())
        return info.absoluteFilePath();
    return DefaultAlarmSoundFile();
}

MediaAlarmSound::MediaAlarmSound(QObject* parent)
    : QObject(parent)
{
}

MediaAlarmSound::~MediaAlarmSound() = default;

void MediaAlarmSound::Play(const QString& file, bool loop)
{
    Start(AlarmSoundSource(file), loop);
}

void MediaAlarmSound::Start(const QString& file, bool loop)
{
    source = file;
    looping = loop;
    Q_EMIT Started(file);
    if (file.isEmpty()) {
        if (player)
            player->stop();
        QApplication::beep();
        return;
    }
    if (!player) {
        player = new QMediaPlayer(this);
        output = new QAudioOutput(this);
        player->setAudioOutput(output);
        connect(player, &QMediaPlayer::errorOccurred, this, &MediaAlarmSound::OnError);
    }
    player->stop();
    player->setLoops(loop ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    player->setSource(QUrl::fromLocalFile(file));
    player->play();
}

void MediaAlarmSound::OnError()
{
    // The bell rang already; a late error of the file before changes nothing.
    if (source.isEmpty())
        return;
    // Once only: when the default sound fails too, or there is none, an alarm that cannot
    // be heard would go unnoticed, so the bell rings.
    const QString fallback = DefaultAlarmSoundFile();
    Start(!fallback.isEmpty() && source != fallback ? fallback : QString(), looping);
}

void MediaAlarmSound::Stop()
{
    if (player)
        player->stop();
}
