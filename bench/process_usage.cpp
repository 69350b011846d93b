/*
 * Reads CPU time and resident memory of a process from the text files under /proc. Process and
 * thread times share one parser, statSeconds. The times are running totals, so a caller takes two
 * readings and works with the difference, as busiestThreads does for threads.
 */
#include "process_usage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

#include <unistd.h>

namespace orvia::bench {

namespace {

// A file that cannot be opened gives empty data, which the parsers turn into their negative
// result.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray procFile(pid_t pid, const char* name)
{
    return readAll(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
}

double statSeconds(const QByteArray& stat)
{
    // The command name may hold spaces and parentheses: fields are counted
    // from the last ')'. After it come field 3 (state) onwards; utime and
    // stime are fields 14 and 15.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return -1;
    // Skipping the ')' and the space puts field 3 at index 0, so utime is at index 11 and stime at
    // 12. At 100 ticks per second, 250 ticks are 2.5 s.
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

} // namespace

double cpuSeconds(pid_t pid)
{
    return statSeconds(procFile(pid, "stat"));
}

std::map<pid_t, ThreadTime> threadTimes(pid_t pid)
{
    std::map<pid_t, ThreadTime> times;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = tasks + u'/' + tid;
        const QString name = QString::fromUtf8(readAll(folder + QStringLiteral("/comm")).trimmed());
        const double seconds = statSeconds(readAll(folder + QStringLiteral("/stat")));
        // A thread may end between the listing and the read; it is then left out.
        if (seconds >= 0)
            times[pid_t(tid.toInt())] = { name, seconds };
    }
    return times;
}

QString busiestThreads(const std::map<pid_t, ThreadTime>& before, const std::map<pid_t, ThreadTime>& after,
    double wallSeconds, int count)
{
    static const QRegularExpression number(QStringLiteral("\\d+"));
    std::map<QString, double> byName;
    for (const auto& [tid, time] : after) {
        const auto earlier = before.find(tid);
        // A thread missing from the first reading started since, so all its time counts. One that
        // ended before the second reading does not appear.
        const double used = time.seconds - (earlier == before.end() ? 0 : earlier->second.seconds);
        QString name = time.name;
        byName[name.replace(number, QStringLiteral("N"))] += used;
    }
    std::vector<std::pair<double, QString>> ranked;
    for (const auto& [name, used] : byName)
        ranked.emplace_back(used, name);
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList parts;
    // 0.5 s used in 2 s of wall time shows as 25.0%. Threads folded into one name add up and can
    // pass 100%. wallSeconds must be above 0.
    for (std::size_t i = 0; i < ranked.size() && int(i) < count; ++i)
        parts.append(QStringLiteral("%1 %2%")
                         .arg(ranked[i].second)
                         .arg(ranked[i].first / wallSeconds * 100, 0, 'f', 1));
    return parts.join(QStringLiteral(", "));
}

long residentKb(pid_t pid)
{
    for (const QByteArray& line : procFile(pid, "status").split('\n')) {
        // "VmRSS:" is 6 characters long; after trimming, the number stands before the unit.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace orvia::bench
