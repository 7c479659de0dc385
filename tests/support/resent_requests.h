#pragma once

#include "sim/simulated_central.h"

#include <QByteArray>
#include <QList>

#include <functional>

// A reply time-out shortened for a test can pass, on a busy machine, before
// a reply that came in time has been read: the program then sends its
// request again, and the central sees one send more. A test of such a
// time-out counts a request and its resends as one request, both where it
// places the central's faults and where it compares what was sent.

// Whether `next`, sent right after `first` or one of its resends, sends
// `first` again.
template <typename T>
using IsResend = std::function<bool(const T &first, const T &next)>;

// A request that goes again as it went first.
inline const IsResend<QByteArray> SentAgainUnchanged = [](const QByteArray &first, const QByteArray &next) {
    return next == first;
};

// `sent` cut into requests, each with its resends.
template <typename T>
QList<QList<T>> RequestsWithResends(const QList<T> &sent, const IsResend<T> &isResend)
{
    QList<QList<T>> requests;
    for (const T &send : sent) {
        if (requests.isEmpty() || !isResend(requests.last().first(), send))
            requests.append(QList<T>());
        requests.last() << send;
    }
    return requests;
}

// `sent` less the resends it has of a request beyond those `expected` has
// of the same request: what a busy machine adds. Compared with `expected`,
// any other difference shows.
template <typename T>
QList<T> WithoutExtraResends(const QList<T> &sent, const QList<T> &expected, const IsResend<T> &isResend)
{
    const QList<QList<T>> sentRequests = RequestsWithResends(sent, isResend);
    const QList<QList<T>> expectedRequests = RequestsWithResends(expected, isResend);
    QList<T> kept;
    for (qsizetype n = 0; n < sentRequests.size(); ++n) {
        const QList<T> &request = sentRequests[n];
        const bool same = n < expectedRequests.size() && expectedRequests[n].first() == request.first();
        kept << (same ? request.first(std::min(request.size(), expectedRequests[n].size())) : request);
    }
    return kept;
}

// A fault of the central's reply to one send of a request.
struct RequestFault {
    int request = 0; // from 1, resends not counted, the access request left out
    int send = 1;    // from 1: the request's first send, then its resends
    SimulatedCentral::Misbehaviour misbehaviour = SimulatedCentral::Misbehaviour::None;
};

// Gives the central's replies the `faults`, telling requests and resends
// apart by their payloads.
inline void PlaceFaults(SimulatedCentral &central, const QList<RequestFault> &faults,
                        const IsResend<QByteArray> &isResend)
{
    // `first`: the payload of the request being sent.
    const auto onFrame = [&central, faults, isResend, first = QByteArray(), request = 0,
                          send = 0](const QByteArray &frame) mutable {
        const QByteArray payload = frame.mid(4, frame.size() - 7); // SOH to EOT as gathered
        if (payload.startsWith(QByteArray("\n\xFF", 2)))
            return; // the access request
        if (request == 0 || !isResend(first, payload)) {
            first = payload;
            ++request;
            send = 0;
        }
        ++send;
        for (const RequestFault &fault : faults)
            if (fault.request == request && fault.send == send)
                central.setMisbehaviour(fault.misbehaviour, 1);
    };
    QObject::connect(&central, &SimulatedCentral::frameReceived, &central, onFrame);
}
