#include "tools/simhost/replay/replay_page.h"

#include <new>
#include <sstream>
#include <string>

#include "tools/simhost/pictures/flight_chart.h"
#include "tools/simhost/pictures/flight_map.h"
#include "tools/simhost/pictures/svg_document.h"
#include "tools/simhost/replay/page_assets.h"
#include "tools/simhost/replay/replay_data.h"

namespace simhost::replay {

void WriteReplayPage(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis,
                     std::span<const record::FrameSample> track, std::string_view source, std::ostream& out) {
  const std::string title = record.scenarioName.empty() ? std::string(source) : record.scenarioName;
  // The map first: the data places the flight with its view.
  std::ostringstream map;
  const pictures::MapView view = pictures::WriteMapLayer(record, analysis, map);
  // A string stream takes a failed allocation for a failed write.
  if (!map) throw std::bad_alloc();
  // Each placeholder stands alone on its line of the template.
  std::string_view rest = PageTemplate();
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line == "@TITLE@") {
      out << pictures::XmlEscape(title) << '\n';
    } else if (line == "@STYLE@") {
      out << PageStyle() << '\n';
    } else if (line == "@MAP_SVG@") {
      out << map.view();
    } else if (line == "@BAROGRAPH_SVG@") {
      pictures::WriteBarographLayer(record, analysis, out);
    } else if (line == "@FLIGHT_JSON@") {
      WriteReplayData(record, analysis, track, view, title, source, out);
      out << '\n';
    } else if (line == "@SCRIPT@") {
      out << PageScript() << '\n';
    } else {
      out << line << '\n';
    }
  }
}

}  // namespace simhost::replay
