/*
 * Builds a synthetic IPTV playlist in extended M3U form, with the irregularities a playlist reader
 * has to cope with: mixed line ends, commas inside quoted attributes, decorative rows and missing
 * groups. generateM3u hands the entry count and seed to a single-use M3uWriter, whose run()
 * alternates between choosing a group and writing that group's channels. Every choice draws from
 * one random generator held by the writer, so adding, removing or moving a draw changes everything
 * generated after it. Text accumulates in one buffer while counters collect the figures for the
 * optional statistics, and both are handed over at the end.
 */
#include "corpus_generator.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace orvia::corpus {

// One step of the SplitMix64 generator. The state advances by an odd constant modulo 2^64, so it
// passes through all 2^64 values before repeating; the unsigned wrap-around is part of the
// algorithm.
std::uint64_t Rng::next()
{
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The result lies in 0 to bound - 1, and is 0 for a bound of 0. It uses the upper half of the
// draw: with 0x80000000 there and a bound of 10, the product is 0x500000000 and the shift leaves
// 5.
std::uint32_t Rng::below(std::uint32_t bound)
{
    // Multiply-shift mapping: the tiny bias is irrelevant here and it is the
    // same everywhere.
    return std::uint32_t(((next() >> 32) * std::uint64_t(bound)) >> 32);
}

namespace {

struct Country {
    const char* code; // as written in prefixes
    const char* domain; // tvg-id suffix
    const char* language;
    std::vector<const char*> channels;
    std::vector<const char*> groups;
};

const std::vector<Country>& countries()
{
    // Turkish has to stay first: nextGroup() favours index 0. The list is static and const, so the
    // Country pointers kept in GroupRun stay valid.
    static const std::vector<Country> list = {
        { "TR", "tr", "Turkish",
            { "TRT 1", "TRT HABER", "TRT SPOR", "TRT ÇOCUK", "TRT BELGESEL", "TRT MÜZİK", "KANAL D",
                "SHOW TV", "STAR TV", "ATV", "FOX", "TV8", "TV 8.5", "KANAL 7", "BEYAZ TV", "TELE1",
                "HALK TV", "CNN TÜRK", "HABERTÜRK", "NTV", "TÜRKİYE HABER", "A HABER", "BEIN SPORTS 1",
                "BEIN SPORTS 2", "S SPORT", "TİVİBU SPOR", "SİNEMA TV", "Yeşilçam", "Dizi Smart Max",
                "Kral Pop", "Power Türk", "Number 1 Türk", "Minika Çocuk", "Cartoon Network", "DMAX", "TLC",
                "İZ TV", "Kanal İstanbul", "Gündüz Kuşağı", "ŞAMPİYONLAR LİGİ", "GÜNEŞ TV", "Ülke TV",
                "Öğretmen TV", "ÇİFTÇİ TV", "KIZILCIK", "Kız İzle", "İLK SİNEMA", "Bölge Ağrı TV" },
            { "ULUSAL", "HABER", "SPOR", "SİNEMA", "BELGESEL", "ÇOCUK", "MÜZİK", "YEREL", "DİNİ", "4K UHD",
                "Yerel Kanallar", "Eğlence" } },
        { "DE", "de", "German",
            { "Das Erste", "ZDF", "RTL", "SAT.1", "PRO7", "VOX", "KABEL 1", "SPORT1", "SKY CINEMA PREMIERE",
                "n-tv", "WELT", "Arte", "München TV", "Bayerisches Fernsehen", "SUPER RTL", "KiKA", "3sat",
                "DAZN 1", "Sky Bundesliga 1" },
            { "NACHRICHTEN", "SPORT", "FILME", "DOKU", "KINDER", "UNTERHALTUNG", "Regional" } },
        { "UK", "uk", "English",
            { "BBC One", "BBC Two", "ITV 1", "Channel 4", "Channel 5", "SKY SPORTS MAIN EVENT", "Sky News",
                "Dave", "E4", "Film4", "BT SPORT 1", "CBBC", "Gold", "BBC Three" },
            { "NEWS", "SPORTS", "MOVIES", "KIDS", "DOCUMENTARY", "ENTERTAINMENT" } },
        { "FR", "fr", "French",
            { "TF1", "France 2", "France 3", "CANAL+", "M6", "BFM TV", "Arte", "Télé Monte Carlo", "W9",
                "TMC", "Canal+ Sport", "Ciné+ Frisson", "Chérie 25", "Gulli" },
            { "GÉNÉRALISTES", "INFO", "SPORT", "CINÉMA", "JEUNESSE" } },
        { "NL", "nl", "Dutch",
            { "NPO 1", "NPO 2", "NPO 3", "RTL 4", "RTL 5", "SBS 6", "Ziggo Sport", "Veronica", "Net5" },
            { "ALGEMEEN", "SPORT", "FILM", "KINDEREN" } },
        { "AR", "ar", "Arabic",
            { "MBC 1", "MBC 2", "MBC ACTION", "AL JAZEERA", "ROTANA CINEMA", "OSN Movies", "SSC 1" },
            { "ARABIC", "ARABIC SPORTS", "ARABIC MOVIES" } },
    };
    return list;
}

// In the form tables a '%' marks where replaced() puts the country code or separator word.
// Repeated entries act as weights, and an empty form means no prefix.
const char* const ChannelPrefixForms[] = { "%: ", "% | ", "[%] ", "% - ", "|%| ", "(%) ", "%: ", "" };
const char* const GroupPrefixForms[] = { "% | ", "%: ", "% - ", "|%| ", "[%] ", "% ", "" };
// Appended to the channel name but kept out of its tvg-id. Three of the sixteen slots are empty,
// so some names carry no tag.
const char* const QualityTags[] = { "", "", "", " HD", " HD", " FHD", " FHD+", " 4K", " UHD", " SD",
    " [HD] [RAW]", " (YEDEK)", " HD (YEDEK)", " HEVC", " 1080P", " [FHD]" };
const char* const AdultGroups[] = { "XXX | ADULT 18+", "YETİŞKİN +18", "FOR ADULTS", "Erotik Kanallar" };
const char* const AdultChannels[]
    = { "XXX Private", "Hustler TV", "Adult Channel", "Dorcel TV", "Erotik Gece" };
const char* const SeparatorWords[]
    = { "SPORTS", "ULUSAL", "HABER", "SİNEMA", "KIDS", "NEWS", "MUSIC", "VIP" };
const char* const SeparatorForms[] = { "##### % #####", "----- % -----", "===== % =====", "***** % *****",
    "••••• % •••••", "||| % |||", "~~~~~ % ~~~~~", "___ % ___" };
const char* const Hosts[] = { "http://line.example-iptv.net:8080", "http://cdn4.provider-tv.example:25461",
    "https://tv.stream-example.org" };
const char* const LogoHosts[] = { "http://picon.example-cdn.net/logos/channels/",
    "https://img.example-iptv.net/picons/", "http://logo.provider-tv.example/images/tv/" };

// Each '%' becomes the code and everything else is copied, so "[%] " with "TR" gives "[TR] ". A
// form without '%' comes back unchanged.
std::string replaced(const char* form, std::string_view code)
{
    std::string out;
    for (const char* c = form; *c; ++c) {
        if (*c == '%')
            out.append(code);
        else
            out.push_back(*c);
    }
    return out;
}

// ASCII slug of a name: letters and digits lower-cased, others folded to '-'.
std::string slug(std::string_view name)
{
    // Works on bytes, so the two UTF-8 bytes of a letter such as Ç count as others. Runs of others
    // collapse into one dash and leading ones vanish: "TRT ÇOCUK" becomes "trt-ocuk".
    std::string out;
    for (char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out.push_back(c);
        else if (c >= 'A' && c <= 'Z')
            out.push_back(char(c - 'A' + 'a'));
        else if (!out.empty() && out.back() != '-')
            out.push_back('-');
    }
    // "CANAL+" would otherwise end as "canal-". A name without any ASCII letter or digit leaves
    // nothing, and the fallback word keeps ids and logo file names from being empty.
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out.empty() ? std::string("kanal") : out;
}

std::string token(Rng& rng, int length)
{
    static constexpr char Alphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::string out;
    // sizeof counts the terminating NUL of the alphabet, hence the - 1; without it a token could
    // contain a zero byte.
    for (int i = 0; i < length; ++i)
        out.push_back(Alphabet[rng.below(sizeof Alphabet - 1)]);
    return out;
}

// One run of channels that share a group, the way providers list them.
struct GroupRun {
    std::string groupTitle; // the attribute value; empty for "no group-title"
    std::string extGrp; // an "#EXTGRP:" line's text, or empty for none
    std::string effective; // the group the channels end up in
    // Drawn once per run, so neighbouring channels share one prefix style.
    std::string namePrefix;
    // Set for adult runs too, since channel() takes the tvg-id suffix, logo path and language from
    // it.
    const Country* country = nullptr;
    bool adult = false;
    // Channels still to write; 0 makes run() ask for the next group. Separator rows do not lower
    // it.
    int left = 0;
};

// Call run() once per writer: it moves the buffer out and leaves the counters as they ended.
class M3uWriter {
public:
    M3uWriter(int entries, std::uint32_t seed)
        : m_rng(0x4f72766961ull ^ (std::uint64_t(seed) << 17) ^ seed)
        , m_entries(entries)
    {
        // Room estimated per entry, to spare regrowth of a large buffer. The count is widened
        // before multiplying, so it must not be negative here.
        m_out.reserve(std::size_t(entries) * 272 + 256);
        m_host = m_rng.pick(Hosts);
        m_user = token(m_rng, 10);
        m_pass = token(m_rng, 10);
        m_streamId = 10000 + m_rng.below(50000);
    }

    std::string run(M3uStats* stats)
    {
        m_out += "#EXTM3U url-tvg=\"http://epg.example-iptv.net/xmltv.php?username=" + m_user
            + "\" x-tvg-url=\"\"\n";
        GroupRun group;
        // i counts rows of both kinds, so channels and separators add up to m_entries.
        for (int i = 0; i < m_entries; ++i) {
            if (group.left == 0) {
                group = nextGroup();
                // Some groups open with a decorative row.
                if (m_rng.percent(45) && i + 1 < m_entries) {
                    // The separator uses up one entry, hence the extra ++i. The check on i + 1
                    // guarantees room for the channel that follows in this same pass, so a list
                    // never ends on a separator.
                    separatorRow(group);
                    ++i;
                }
            }
            channel(group);
            --group.left;
        }
        // Filled before the return, because the byte count has to be read while m_out still holds
        // the text.
        if (stats) {
            stats->entries = m_entries;
            stats->channels = m_channels;
            stats->separators = m_separators;
            stats->groups = int(m_groups.size());
            stats->bytes = m_out.size();
        }
        return std::move(m_out);
    }

private:
    GroupRun nextGroup()
    {
        GroupRun run;
        // 10 to 129 channels, or up to 409 for the occasional large group.
        run.left = 10 + int(m_rng.below(m_rng.percent(20) ? 400 : 120));
        // A group that shows up again later in the list.
        if (!m_previous.empty() && m_rng.percent(4)) {
            // The copy keeps title, prefix and country, so the same group continues elsewhere in
            // the list with 5 to 34 more channels. It is not stored again in m_previous.
            run = m_previous[m_rng.below(std::uint32_t(m_previous.size()))];
            run.left = 5 + int(m_rng.below(30));
            return run;
        }
        const auto& all = countries();
        // Turkish lists carry mostly Turkish channels.
        run.country = m_rng.percent(55) ? &all[0] : &all[m_rng.below(std::uint32_t(all.size()))];
        const std::string code = run.country->code;
        run.namePrefix = replaced(m_rng.pick(ChannelPrefixForms), code);
        std::string title;
        if (m_rng.percent(4)) {
            run.adult = true;
            title = m_rng.pick(AdultGroups);
        } else {
            title = replaced(m_rng.pick(GroupPrefixForms), code)
                + run.country->groups[m_rng.below(std::uint32_t(run.country->groups.size()))];
            // Puts a comma inside the quoted group title, which a reader must not take for the one
            // before the channel name.
            if (m_rng.percent(3))
                title += ", Belgesel";
        }
        // Of 100 values, 86 put the title in the group-title attribute, 9 in an #EXTGRP line and 5
        // nowhere. Untitled runs all count as the one group "Diğer".
        const std::uint32_t kind = m_rng.below(100);
        if (kind < 86) {
            run.groupTitle = title;
            run.effective = title;
        } else if (kind < 95) {
            run.extGrp = title;
            run.effective = title;
        } else {
            run.effective = "Diğer";
        }
        m_previous.push_back(run);
        return run;
    }

    void endLine(bool crlf) { m_out += crlf ? "\r\n" : "\n"; }

    void streamLine(bool crlf)
    {
        m_out += m_host;
        const std::uint32_t shape = m_rng.below(10);
        // Separators take an id as well, so no two rows of a list share a stream id.
        const std::string id = std::to_string(m_streamId++);
        if (shape < 7)
            m_out += "/live/" + m_user + "/" + m_pass + "/" + id + ".ts";
        else if (shape < 9)
            m_out += "/live/" + m_user + "/" + m_pass + "/" + id + ".m3u8";
        else
            m_out += "/" + m_user + "/" + m_pass + "/" + id;
        endLine(crlf);
    }

    void separatorRow(const GroupRun& group)
    {
        const bool crlf = m_rng.percent(30);
        m_out
            += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"\" tvg-logo=\"\" group-title=\"" + group.groupTitle + "\",";
        m_out += replaced(m_rng.pick(SeparatorForms), m_rng.pick(SeparatorWords));
        endLine(crlf);
        streamLine(crlf);
        ++m_separators;
    }

    void channel(const GroupRun& group)
    {
        // Drawn once per entry: the lines of one entry end alike, while the file as a whole mixes
        // both kinds.
        const bool crlf = m_rng.percent(30);
        std::string base = group.adult
            ? m_rng.pick(AdultChannels)
            : group.country->channels[m_rng.below(std::uint32_t(group.country->channels.size()))];
        if (m_rng.percent(35))
            base += " " + std::to_string(1 + m_rng.below(9));
        const std::string name = group.namePrefix + base + m_rng.pick(QualityTags);
        // Made from the base name without prefix or quality tag, so "TR: TRT 1 HD" and "TRT 1 4K"
        // share the id "trt-1.tr", as variants of one channel.
        const std::string id = slug(base);

        m_out += "#EXTINF:-1";
        m_out += " tvg-id=\"" + id + "." + group.country->domain + "\"";
        if (m_rng.percent(3))
            m_out += " tvg-name=\"" + base + ", " + group.country->code + "\"";
        else
            m_out += " tvg-name=\"" + name + "\"";
        m_out += " tvg-logo=\"";
        // Logos come as a full URL (86 of 100), a bare file name (5), a URL without scheme (4) or
        // an empty attribute (5).
        const std::uint32_t logo = m_rng.below(100);
        if (logo < 86)
            m_out += std::string(m_rng.pick(LogoHosts)) + group.country->domain + "/" + id + ".png";
        else if (logo < 91)
            m_out += id + ".png";
        else if (logo < 95)
            m_out += "//cdn.example-iptv.net/" + id + ".png";
        m_out += "\"";
        if (m_rng.percent(60))
            m_out += std::string(" tvg-country=\"") + group.country->code + "\" tvg-language=\""
                + group.country->language + "\"";
        // The number is the channel's 1-based position with separators left out. The "n/a" case is
        // drawn only when no number was written.
        if (m_rng.percent(40))
            m_out += " tvg-chno=\"" + std::to_string(1 + m_channels) + "\"";
        else if (m_rng.percent(2))
            m_out += " tvg-chno=\"n/a\"";
        if (m_rng.percent(2))
            m_out += " TVG-REC=\"3\"";
        m_out += " group-title=\"" + group.groupTitle + "\",";
        m_out += name;
        if (m_rng.percent(3))
            m_out += "  ";
        endLine(crlf);
        if (!group.extGrp.empty()) {
            m_out += "#EXTGRP:" + group.extGrp;
            endLine(crlf);
        }
        if (m_rng.percent(3)) {
            m_out += "#EXTVLCOPT:http-user-agent=Mozilla/5.0";
            endLine(crlf);
        }
        streamLine(crlf);
        ++m_channels;
        // A set, so runs that return later or happen to get the same title count once.
        m_groups.insert(group.effective);
    }

    Rng m_rng;
    int m_entries;
    std::string m_out;
    std::string m_host, m_user, m_pass;
    std::uint32_t m_streamId = 0;
    int m_channels = 0;
    int m_separators = 0;
    std::vector<GroupRun> m_previous;
    std::unordered_set<std::string> m_groups;
};

} // namespace

// A negative count is treated as 0 and yields just the header line. stats may be null.
std::string generateM3u(int entries, std::uint32_t seed, M3uStats* stats)
{
    return M3uWriter(entries < 0 ? 0 : entries, seed).run(stats);
}

} // namespace orvia::corpus
