#pragma once
// Sound files written from nothing, for the tests and benchmarks that play real audio: a
// sine tone as a mono 16-bit PCM WAV file, and a format-0 MIDI file of plain notes.
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QVector>
#include <QtMath>

namespace sxtest {

inline QByteArray SineWav(int ms, double hz = 440.0, int rate = 22050)
{
    const int samples = rate * ms / 1000;
    QByteArray out;
    QDataStream o(&out, QIODevice::WriteOnly);
    o.setByteOrder(QDataStream::LittleEndian);
    o.writeRawData("RIFF", 4);
    o << quint32(36 + samples * 2);
    o.writeRawData("WAVEfmt ", 8);
    o << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    o.writeRawData("data", 4);
    o << quint32(samples * 2);
    for (int i = 0; i < samples; ++i)
        o << qint16(qRound(12000.0 * qSin(2.0 * M_PI * hz * i / rate)));
    return out;
}

// The notes one after the other, each `ticks` long (480 to the beat, 120 beats a minute:
// 480 ticks are half a second).
inline QByteArray MidiFile(const QVector<int>& notes, int ticks = 480)
{
    QByteArray track;
    auto varLen = [&](quint32 v) {
        QByteArray b;
        b.prepend(char(v & 0x7f));
        while (v >>= 7)
            b.prepend(char((v & 0x7f) | 0x80));
        track += b;
    };
    for (int n : notes) {
        varLen(0);
        track += char(0x90), track += char(n), track += char(100);
        varLen(ticks);
        track += char(0x80), track += char(n), track += char(0);
    }
    varLen(0);
    track += QByteArray("\xff\x2f\x00", 3);
    QByteArray out("MThd");
    QDataStream o(&out, QIODevice::Append);
    o << quint32(6) << quint16(0) << quint16(1) << quint16(480);
    out += "MTrk";
    QDataStream t(&out, QIODevice::Append);
    t << quint32(track.size());
    out += track;
    return out;
}

} // namespace sxtest
