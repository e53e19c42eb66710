#pragma once

#include "device/Outcome.h"
#include "trafficlog/TrafficEntry.h"

// How the traffic log files what became of a request, for the window's exchange and for kt70ctl
// alike: a reply decoded or a write confirmed, a write refused (its echo differs), another station's
// frame, an unexpected one, and the steps of an exchange (sent, late, replaced) as themselves.
TrafficEntry::Outcome loggedOutcome(const Outcome& outcome, bool isWrite);
// The same from the outcome's kind and, for an EchoMismatch, the field that disagreed.
TrafficEntry::Outcome loggedOutcome(Outcome::Kind kind, Outcome::Echo echo, bool isWrite);
