# shared test support (loopback fixture servers)
