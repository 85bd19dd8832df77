#pragma once

#include <QObject>
#include <QString>

class QAudioOutput;
class QMediaPlayer;

// The alarm dialog's sound: started asynchronously, looping until stopped when asked to. The
// caller says which file and whether it loops; nothing here reads the settings.
class AlarmSound {
public:
    virtual ~AlarmSound() = default;
    virtual void Play(const QString& file, bool loop) = 0;
    virtual void Stop() = 0;
};

// The sound theme's alarm sound ("alarm-clock-elapsed" of the freedesktop theme) in the
// standard data folders; empty when no folder has it.
QString DefaultAlarmSoundFile();
// What the player starts with: the chosen file when it can be read, else the default sound.
QString AlarmSoundSource(const QString& chosen);

// Plays through QtMultimedia. A file that cannot be played gives way to the default sound;
// when that is missing or fails too, the desktop's bell rings once.
class MediaAlarmSound final : public QObject, public AlarmSound {
    Q_OBJECT
public:
    explicit MediaAlarmSound(QObject* parent = nullptr);
    ~MediaAlarmSound() override;

    void Play(const QString& file, bool loop) override;
    void Stop() override;
    // The file playing or last played; empty when the bell rang instead.
    QString Source() const { return source; }
    // The player, to look at; none before the first sound.
    const QMediaPlayer* Player() const { return player; }

Q_SIGNALS:
    // A file was started, or the bell rang (empty).
    void Started(const QString& file);

private:
    void Start(const QString& file, bool loop);
    void OnError();

    QMediaPlayer* player = nullptr;  // made at the first alarm, not at start-up
    QAudioOutput* output = nullptr;
    QString source;
    bool looping = false;
};
