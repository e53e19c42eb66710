#pragma once

#include <QString>

// The SHA-256 of a file in lowercase hex, read in blocks; empty when it cannot be read.
QString fileSha256(const QString& path);
