# benchmarks of this concern
