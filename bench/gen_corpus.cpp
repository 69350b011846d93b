// orvia-gen-corpus: writes a generated provider list to a file.
//   orvia-gen-corpus --m3u ENTRIES [--seed SEED] -o FILE
//   orvia-gen-corpus --xtream ENTRIES [--seed SEED] -o FOLDER   (one <action>.json per answer)
#include "corpus_generator.h"
#include "xtream_corpus.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Exit code 2 marks a bad command line and stays apart from the 1 that main returns when output
// fails.
int usage()
{
    std::fprintf(stderr,
        "usage: orvia-gen-corpus --m3u ENTRIES [--seed SEED] -o FILE   (FILE '-' is stdout)\n"
        "       orvia-gen-corpus --xtream ENTRIES [--seed SEED] -o FOLDER\n");
    return 2;
}

// Succeeds only when the whole text is a number that fits T. For "12x" from_chars stops at the x,
// so end falls short of the text's end and the result is false. An unsigned T also refuses a minus
// sign, which rules out a negative seed.
template <class T> bool readNumber(const char* text, T& out)
{
    const std::string_view s(text);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
    return error == std::errc() && end == s.data() + s.size();
}

} // namespace

int main(int argc, char** argv)
{
    // -1 means the option was not given, because 0 is an accepted count.
    int entries = -1;
    int xtreamEntries = -1;
    std::uint32_t seed = 1;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        // An option that comes last has no value, matches none of the branches and ends in
        // usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--m3u" && hasValue) {
            if (!readNumber(argv[++i], entries) || entries < 0)
                return usage();
        } else if (arg == "--xtream" && hasValue) {
            if (!readNumber(argv[++i], xtreamEntries) || xtreamEntries < 0)
                return usage();
        } else if (arg == "--seed" && hasValue) {
            if (!readNumber(argv[++i], seed))
                return usage();
        } else if ((arg == "-o" || arg == "--output") && hasValue) {
            output = argv[++i];
        } else {
            return usage();
        }
    }
    // Runs only without --m3u; when both counts are given, the M3U path below is taken.
    if (xtreamEntries >= 0 && entries < 0 && output) {
        std::string error;
        if (!orvia::corpus::writeXtreamCorpus(output, xtreamEntries, seed, &error)) {
            std::fprintf(stderr, "orvia-gen-corpus: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (entries < 0 || !output)
        return usage();

    orvia::corpus::M3uStats stats;
    const std::string text = orvia::corpus::generateM3u(entries, seed, &stats);

    const bool toStdout = std::strcmp(output, "-") == 0;
    // Binary mode keeps the generated mix of LF and CRLF line ends as it is.
    std::FILE* file = toStdout ? stdout : std::fopen(output, "wb");
    if (!file) {
        std::fprintf(stderr, "orvia-gen-corpus: cannot open %s: %s\n", output, std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may fail only when they are flushed, so this result counts as much as the one
    // from fwrite. It is computed before either is tested, which closes the file even after a
    // short write.
    const bool closed = toStdout ? std::fflush(file) == 0 : std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "orvia-gen-corpus: writing %s failed\n", output);
        return 1;
    }
    // The summary goes to stderr so that it never mixes with a list written to stdout.
    std::fprintf(stderr,
        "%d entries (%d channels, %d separator rows, %d groups), %zu bytes, %.1f bytes per entry\n",
        stats.entries, stats.channels, stats.separators, stats.groups, stats.bytes,
        stats.entries ? double(stats.bytes) / stats.entries : 0.0);
    return 0;
}
