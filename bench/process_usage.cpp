#include "process_usage.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace orvia::bench {

namespace {

QByteArray procFile(pid_t pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

double cpuSeconds(pid_t pid)
{
    const QByteArray stat = procFile(pid, "stat");
    // The command name may hold spaces and parentheses: fields are counted
    // from the last ')'. After it come field 3 (state) onwards; utime and
    // stime are fields 14 and 15.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

long residentKb(pid_t pid)
{
    for (const QByteArray& line : procFile(pid, "status").split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace orvia::bench
