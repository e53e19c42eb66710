#pragma once

#include <QString>
#include <QtGlobal>

// The serial library's statuses and the port object's open results in words, in the language the
// application speaks: the one place they become text.

// A status of the sio_ functions ("写入超时", "串口被其他程序占用" ...); a positive status is the
// number of bytes a short write got out.
QString describeSioStatus(int status);
// Why "打开" left the port closed: the port object's status and, for a refused port, the library's.
QString describeOpenFailure(int port, int baud, qint32 openStatus, int sioStatus);
