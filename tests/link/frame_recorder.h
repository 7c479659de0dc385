#pragma once

#include "link/link_frame.h"

#include <QByteArrayList>

// Stands for the session link: keeps every frame handed over for sending.
class FrameRecorder final : public FrameSender {
public:
    void SendFrame(QByteArrayView frame) override { frames.append(frame.toByteArray()); }

    QByteArrayList frames;
};
