/*
 * Turns library statuses and failed opens into sentences in the application's language.
 * describeOpenFailure() first deals with the outcomes that the port object decides by itself, and
 * falls back on describeSioStatus() when the library gave the reason.
 */
#include "serial/SioStatusText.h"

#include "serial/Sio.h"
#include "serial/cComm.h"

#include <QCoreApplication>

QString describeSioStatus(int status)
{
    switch (status) {
    case SIO_OK:
        return QCoreApplication::translate("SioStatus", "正常");
    case SIO_BADPORT:
        return QCoreApplication::translate("SioStatus", "串口不存在 (已拔出?)");
    case SIO_NOTOPEN:
        return QCoreApplication::translate("SioStatus", "串口未打开");
    case SIO_BADPARM:
        return QCoreApplication::translate("SioStatus", "串口不接受这些参数");
    case SIO_OPENFAIL:
        return QCoreApplication::translate("SioStatus", "串口无法打开");
    case SIO_PERMISSION:
        return QCoreApplication::translate("SioStatus",
                                           "无权打开串口 (请把当前用户加入串口用户组, 如 dialout)");
    case SIO_BUSY:
        return QCoreApplication::translate("SioStatus", "串口被其他程序占用");
    case SIO_IOERROR:
        return QCoreApplication::translate("SioStatus", "串口无响应 (已拔出?)");
    case SIO_TIMEOUT:
        return QCoreApplication::translate("SioStatus", "写入超时");
    default:
        break;
    }
    // Positive values are byte counts, so 12 reads as 12 bytes written; a negative value without a
    // case above, such as -9, is shown as a bare error number.
    return status > 0 ? QCoreApplication::translate("SioStatus", "只写出 %1 字节").arg(status)
                      : QCoreApplication::translate("SioStatus", "错误 %1").arg(status);
}

QString describeOpenFailure(int port, int baud, qint32 openStatus, int sioStatus)
{
    QString why;
    // The order matters: cComm returns these two results before it calls sio_open, so sioStatus
    // says nothing about such an attempt. After them, SIO_OK means that the device opened but its
    // settings were refused.
    if (openStatus == cComm::BaudUnsupported)
        why = QCoreApplication::translate("SioStatus", "波特率 %1 不受支持").arg(baud);
    else if (openStatus == cComm::AlreadyOpen)
        why = QCoreApplication::translate("SioStatus", "串口已经打开");
    else if (sioStatus == SIO_OK)
        why =
            QCoreApplication::translate("SioStatus", "串口不接受 %1 bit/s 或所选的停止位, 校验位").arg(baud);
    else
        why = describeSioStatus(sioStatus);
    return QCoreApplication::translate("SioStatus", "串口 COM%1 未能打开: %2").arg(port).arg(why);
}
