# Xtream benchmarks
