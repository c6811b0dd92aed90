# The depreciation schedule builder: row computations, the rate tables, and the builder on
# fresh company databases of the embedded engine.
rendo_add_test(schedule_tests
    SOURCES
        DecliningBalanceRatesTest.cpp
        ScheduleAmountsTest.cpp
        ScheduleBuilderTest.cpp
        ScheduleReviewTest.cpp
        ScheduleRowsTest.cpp
    USES support export pugixml::pugixml
    DEFINITIONS RENDO_RATES_TSV="${PROJECT_SOURCE_DIR}/src/export/declining_balance_rates.tsv")
