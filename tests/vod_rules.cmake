# The rules of the VOD browser and the detail screens, and the player requests
# they build. Local dates are checked half an hour off the hour from UTC.
orvia_add_test(vod_rules SOURCES test_vod_rules.cpp ENV "TZ=IST-5:30")
