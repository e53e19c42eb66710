#pragma once

#include "history/HistoryEvent.h"

#include <QJsonObject>

// An event as JSON, for `kt70ctl history --json` and the MQTT message of each new event:
//   {"module_id": 23100, "module": "0x5A3C", "kind": "calibrated", "time": "2026-...+08:00",
//    "tool": "kt70ctl", "tool_version": "1.2.0", "operator": "", "bench": "", "line": "", "verdict": "PASS",
//    "summary": "...", "values": [{"param": "b1", "before": 3950, "written": 3987, "read_back": 3987}],
//    "file": {"path": "...", "sha256": "..."}, "detail": {...}}
// A value a step did not have is null.
QJsonObject toJson(const HistoryEvent& event);
