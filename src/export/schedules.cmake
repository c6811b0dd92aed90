# The depreciation schedule builder, added to the export library.

# The rate tables are data of the repository (declining_balance_rates.tsv, tab-separated,
# "#" comments and one header line); configuring turns them into rows that the compiler
# checks, and configures again when the file changes.
set(rendo_rates_tsv ${CMAKE_CURRENT_LIST_DIR}/declining_balance_rates.tsv)
set(rendo_rates_inc ${CMAKE_CURRENT_BINARY_DIR}/schedules/DecliningBalanceRateRows.inc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rendo_rates_tsv})
file(STRINGS ${rendo_rates_tsv} rendo_rates_lines ENCODING UTF-8)
set(rendo_rates_rows "")
foreach(line IN LISTS rendo_rates_lines)
    if(line MATCHES "^#" OR line MATCHES "^life\t" OR line STREQUAL "")
        continue()
    endif()
    if(NOT line MATCHES "^([0-9]+)\t([0-9.]+)\t([0-9.]+)\t([0-9.]+)\t([0-9.]+)\t([0-9.]+)\t([0-9.]+)$")
        message(FATAL_ERROR "${rendo_rates_tsv}: not a row of seven numbers: ${line}")
    endif()
    string(APPEND rendo_rates_rows
        "    RateRow{${CMAKE_MATCH_1}, Rates(\"${CMAKE_MATCH_2}\", \"${CMAKE_MATCH_3}\", \"${CMAKE_MATCH_4}\"), "
        "Rates(\"${CMAKE_MATCH_5}\", \"${CMAKE_MATCH_6}\", \"${CMAKE_MATCH_7}\")},\n")
endforeach()
file(CONFIGURE OUTPUT ${rendo_rates_inc} CONTENT "${rendo_rates_rows}" @ONLY)

set(rendo_schedules_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(export PRIVATE
    ${rendo_schedules_dir}/AssetRegisterCatalog.cpp ${rendo_schedules_dir}/AssetRegisterCatalog.h
    ${rendo_schedules_dir}/DecliningBalanceRates.cpp ${rendo_schedules_dir}/DecliningBalanceRates.h
    ${rendo_rates_inc}
    ${rendo_schedules_dir}/ScheduleAmounts.cpp ${rendo_schedules_dir}/ScheduleAmounts.h
    ${rendo_schedules_dir}/ScheduleLayouts.cpp ${rendo_schedules_dir}/ScheduleLayouts.h
    ${rendo_schedules_dir}/ScheduleReview.cpp ${rendo_schedules_dir}/ScheduleReview.h
    ${rendo_schedules_dir}/ScheduleRows.cpp ${rendo_schedules_dir}/ScheduleRows.h
    ${rendo_schedules_dir}/TGenkaKikanRec.cpp ${rendo_schedules_dir}/TGenkaKikanRec.h
    ${rendo_schedules_dir}/TGenkaSchedule.cpp ${rendo_schedules_dir}/TGenkaSchedule.h
    ${rendo_schedules_dir}/THojinZeiGenka19DataMake.cpp ${rendo_schedules_dir}/THojinZeiGenka19DataMake.h
    ${rendo_schedules_dir}/THojinZeiGenkaDataExport.cpp ${rendo_schedules_dir}/THojinZeiGenkaDataExport.h
    ${rendo_schedules_dir}/TSisanRec.h
)
target_include_directories(export PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/schedules)
