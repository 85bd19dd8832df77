#pragma once

#include "platform/ui/alarm_sound.h"

#include <QStringList>

// Records what the alarm dialog asks of the sound player.
class FakeSound final : public AlarmSound {
public:
    void Play(const QString& file, bool loop) override
    {
        plays.append(file + (loop ? QStringLiteral(" (loop)") : QString()));
        playing = true;
    }
    void Stop() override { playing = false; }

    QStringList plays;
    bool playing = false;
};
