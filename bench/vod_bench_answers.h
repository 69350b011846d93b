#pragma once

#include <map>
#include <string>

// The loopback answers of the VOD benchmarks: an Xtream provider serving the
// generator's 300 000 movies and 60 000 series, and a companion service whose
// device has one Xtream playlist on that provider.
namespace orvia::bench {

inline constexpr int VodBenchMovies = 300'000;
inline constexpr int VodBenchSeries = 60'000;

std::map<std::string, std::string> vodProviderAnswers();
std::map<std::string, std::string> vodCompanionAnswers(int providerPort);

} // namespace orvia::bench
