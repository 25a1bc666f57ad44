/*
 * Gives each phase its words, indexing the table by the enum's integer value, so the words must
 * stand in the order of Phase's values; the writers ignore the record and put out fixed text.
 */
#include "tools/simhost/record/trace_csv.h"
#include "tools/simhost/record/flight_map.h"
#include "tools/simhost/record/flight_chart.h"
namespace simhost::record {
const char* PhaseName(Phase p) { static const char* n[] = {"on the ground","take-off roll","on tow","gliding","climbing","landed"}; return n[int(p)]; }
void WriteTrace(const FlightRecord&, std::ostream& o) { o << "stub\n"; }
void WriteFlightMap(const FlightRecord&, std::ostream& o) { o << "<svg/>\n"; }
void WriteFlightChart(const FlightRecord&, std::ostream& o) { o << "<svg/>\n"; }
}
