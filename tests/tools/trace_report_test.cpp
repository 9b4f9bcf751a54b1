// The run report's picture says what the trace says: a scripted walk down the middle of a small level (two
// pieces, shade, a bottle, a crab that strikes, a piece again and one already worn, the finish) is traced and
// drawn; every pick-up, strike, bottle, shade interval and state of the trace is a mark at its time on the
// tan panel, the same marks lie on her path where she was, and the level's objects stand where the file puts
// them. Read from the SVG itself: its marks carry what they stand for, its panels their scales.
#include "tests/e2e/e2e_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <sys/wait.h>

namespace sk::test {
namespace {

using Attrs = std::map<std::string, std::string>;

struct Element {
  std::string tag;
  Attrs attrs;
  double Num(const std::string& name) const {
    auto it = attrs.find(name);
    if (it == attrs.end()) {
      ADD_FAILURE() << "<" << tag << "> has no " << name;
      return NAN;
    }
    return std::stod(it->second);
  }
  bool Has(const std::string& name, const std::string& value) const {
    auto it = attrs.find(name);
    return it != attrs.end() && it->second == value;
  }
  bool HasClass(const std::string& c) const {
    auto it = attrs.find("class");
    if (it == attrs.end()) return false;
    const std::string padded = " " + it->second + " ";
    return padded.find(" " + c + " ") != std::string::npos;
  }
};

Attrs AttrsOf(const std::string& text) {
  Attrs out;
  static const std::regex attr(R"re(([\w-]+)="([^"]*)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), attr); it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = (*it)[2];
  return out;
}

// The picture as panels: the group's own attributes and the drawn elements inside it.
struct Panel {
  Attrs attrs;
  std::vector<Element> elements;
  double Num(const std::string& name) const { return std::stod(attrs.at(name)); }
  std::vector<Element> Of(const std::string& cls) const {
    std::vector<Element> out;
    for (const Element& e : elements)
      if (e.HasClass(cls)) out.push_back(e);
    return out;
  }
};

std::vector<Panel> Panels(const std::string& svg) {
  std::vector<Panel> panels;
  static const std::regex element(R"re(<(circle|rect|path|line|polyline|polygon)\b([^>]*)/>)re");
  for (size_t open = svg.find("<g "); open != std::string::npos; open = svg.find("<g ", open + 1)) {
    const size_t head = svg.find('>', open), close = svg.find("</g>", open);
    if (head == std::string::npos || close == std::string::npos) break;
    Panel p;
    p.attrs = AttrsOf(svg.substr(open + 3, head - open - 3));
    // One element a line or a few per line: short texts for the regex.
    std::istringstream body(svg.substr(head + 1, close - head - 1));
    for (std::string line; std::getline(body, line);) {
      for (size_t at = line.find('<'); at != std::string::npos; at = line.find('<', at + 1)) {
        const size_t end = line.find("/>", at);
        if (end == std::string::npos) break;
        std::smatch m;
        const std::string one = line.substr(at, end - at + 2);
        if (std::regex_match(one, m, element)) p.elements.push_back({m[1], AttrsOf(m[2])});
      }
    }
    panels.push_back(std::move(p));
  }
  return panels;
}

// Where a mark is drawn: its centre, whatever its shape.
std::pair<double, double> CentreOf(const Element& e) {
  if (e.tag == "circle") return {e.Num("cx"), e.Num("cy")};
  if (e.tag == "rect") return {e.Num("x") + e.Num("width") / 2, e.Num("y") + e.Num("height") / 2};
  if (e.tag == "line") return {(e.Num("x1") + e.Num("x2")) / 2, (e.Num("y1") + e.Num("y2")) / 2};
  return {e.Num("data-cx"), e.Num("data-cy")};
}

std::string MarkClass(const std::string& event) {
  return event == "equip" ? "pickup" : event == "impact" ? "strike" : "tan-change";
}

class TraceReport : public EndToEnd {};

TEST_F(TraceReport, EveryMarkIsWhereTheTraceAndTheLevelPutIt) {
  const std::string level = std::string(SK_TEST_FIXTURES_DIR) + "/tools/straight_line.json";
  const std::string trace = Path("run.jsonl"), picture = Path("run.svg");
  const RunOutcome run = Run({"--levels", level, "--script", Script("0.5 tap 270 480\n"), "--seconds", "18",
                              "--trace", trace, "--trace-every", "6"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string command = "python3 '" + std::string(SK_SOURCE_ROOT_DIR) + "/tools/trace-report' --levels '" +
                              level + "' '" + trace + "' '" + picture + "' > '" + Path("report.out") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(Path("report.out")).rdbuf();
  std::stringstream svgText;
  svgText << std::ifstream(picture).rdbuf();
  const std::vector<Panel> panels = Panels(svgText.str());
  ASSERT_EQ(panels.size(), 2u) << "the tan panel and one attempt's path";
  const Panel& tan = panels[0];
  const Panel& path = panels[1];
  ASSERT_EQ(tan.attrs.at("id"), "tan-panel");

  const std::vector<nlohmann::json> records = JsonLines(trace);
  auto timeX = [&](double t) {
    return tan.Num("data-left") + (t - tan.Num("data-t0")) / (tan.Num("data-t1") - tan.Num("data-t0")) *
                                      tan.Num("data-width");
  };

  // Marks on the tan panel: one per pick-up, strike and bottle, at its time, with its result.
  std::map<std::string, int> expected;
  std::vector<nlohmann::json> samples;
  for (const nlohmann::json& r : records) {
    const std::string ev = r["event"];
    if (ev == "sample") samples.push_back(r);
    if (ev != "equip" && ev != "impact" && ev != "tan_change") continue;
    ++expected[MarkClass(ev)];
    const double t = r["time"];
    int found = 0;
    for (const Element& m : tan.Of(MarkClass(ev))) {
      if (std::fabs(m.Num("data-time") - t) > 1e-6) continue;
      ++found;
      EXPECT_NEAR(CentreOf(m).first, timeX(t), 0.02) << ev << " at " << t;
      if (r.contains("result")) {
        EXPECT_TRUE(m.Has("data-result", r["result"].get<bool>() ? "true" : "false"));
      }
    }
    EXPECT_EQ(found, 1) << ev << " at " << t;
  }
  EXPECT_EQ(expected, (std::map<std::string, int>{{"pickup", 4}, {"strike", 1}, {"tan-change", 1}}))
      << "the level makes every kind of mark";
  for (const auto& [cls, count] : expected) {
    EXPECT_EQ(tan.Of(cls).size(), static_cast<size_t>(count)) << cls << " on the tan panel";
    EXPECT_EQ(path.Of(cls).size(), static_cast<size_t>(count)) << cls << " on her path";
  }

  // Shade stripes from each step in to the step out; state bands in the order announced.
  std::vector<std::pair<double, double>> shade;
  std::vector<std::string> states;
  for (const nlohmann::json& r : records) {
    if (r["event"] == "shade" && r["inShadow"] == true) shade.push_back({r["time"], -1});
    if (r["event"] == "shade" && r["inShadow"] == false) shade.back().second = r["time"];
    if (r["event"] == "state" && (states.empty() || states.back() != r["state"])) states.push_back(r["state"]);
  }
  const std::vector<Element> stripes = tan.Of("shade");
  ASSERT_EQ(stripes.size(), shade.size());
  ASSERT_EQ(shade.size(), 1u);
  EXPECT_NEAR(stripes[0].Num("x"), timeX(shade[0].first), 0.02);
  EXPECT_NEAR(stripes[0].Num("x") + stripes[0].Num("width"), timeX(shade[0].second), 0.05);
  std::vector<std::string> bands;
  for (const Element& b : tan.Of("state")) bands.push_back(b.attrs.at("data-state"));
  EXPECT_EQ(bands, states);
  EXPECT_EQ(bands, (std::vector<std::string>{"WaitingForInput", "Gameplay", "Finish", "Win"}));

  // Her path: every object of the level where the file puts it, every mark where she was.
  const double z0 = path.Num("data-z0"), scale = path.Num("data-scale"), left = path.Num("data-left"),
               top = path.Num("data-top"), half = path.Num("data-half-width");
  auto at = [&](double x, double z) { return std::pair<double, double>{left + (z - z0) * scale, top + (x + half) * scale}; };
  std::ifstream levelIn(level);
  const nlohmann::json levelDoc = nlohmann::json::parse(levelIn);
  const std::vector<Element> objects = path.Of("object");
  ASSERT_EQ(objects.size(), levelDoc["objects"].size());
  for (size_t i = 0; i < objects.size(); ++i) {
    const nlohmann::json& o = levelDoc["objects"][i];
    const std::string prefab = o["prefab"];
    SCOPED_TRACE(prefab);
    EXPECT_TRUE(objects[i].Has("data-kind", prefab.rfind("scenery/", 0) == 0 ? "scenery" : prefab));
    const auto want = at(o["position"][0], o["position"][2]);
    const auto drawn = CentreOf(objects[i]);
    EXPECT_NEAR(drawn.first, want.first, 0.02);
    if (prefab != "Finish") {  // the finish line spans the beach
      EXPECT_NEAR(drawn.second, want.second, 0.02);
    }
  }
  for (const char* cls : {"pickup", "strike", "tan-change"}) {
    for (const Element& m : path.Of(cls)) {
      const double t = m.Num("data-time"), z = m.Num("data-z");
      SCOPED_TRACE(std::string(cls) + " at " + std::to_string(t));
      // Between the samples around its time...
      double before = -1e9, after = 1e9;
      for (const nlohmann::json& s : samples) {
        if (s["time"].get<double>() <= t) before = s["z"];
        if (s["time"].get<double>() >= t) {
          after = s["z"];
          break;
        }
      }
      EXPECT_GE(z, before - 1e-6);
      EXPECT_LE(z, after + 1e-6);
      const auto want = at(m.Num("data-x"), z);
      EXPECT_NEAR(CentreOf(m).first, want.first, 0.02);
      EXPECT_NEAR(CentreOf(m).second, want.second, 0.02);
      // ... and beside the object she touched there (all stand on her line, x 0).
      double nearest = 1e9;
      for (const nlohmann::json& o : levelDoc["objects"])
        if (o["position"][0] == 0) nearest = std::min(nearest, std::fabs(o["position"][2].get<double>() - z));
      EXPECT_LT(nearest, 1.6);
    }
  }
}

TEST_F(TraceReport, ADamagedTraceIsRefusedWithItsLine) {
  const std::string good = "{\"frame\":1, \"time\":0.1, \"event\":\"state\", \"state\":\"Gameplay\"}\n";
  const struct {
    std::string second;
    std::string said;
  } cases[] = {
      {"not json\n", "bad.jsonl:2: not a JSON record"},
      {"{\"frame\":2, \"event\":\"sample\"}\n", "bad.jsonl:2: a trace record needs an \"event\" and a \"time\""},
      {"[1, 2]\n", "bad.jsonl:2: a trace record needs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    const std::string trace = Path("bad.jsonl");
    std::ofstream(trace) << good << c.second;
    const std::string command = "python3 '" + std::string(SK_SOURCE_ROOT_DIR) + "/tools/trace-report' '" + trace +
                                "' '" + Path("out.svg") + "' > '" + Path("report.out") + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::stringstream said;
    said << std::ifstream(Path("report.out")).rdbuf();
    EXPECT_NE(said.str().find(c.said), std::string::npos) << said.str();
    EXPECT_FALSE(std::filesystem::exists(Path("out.svg")));
  }
}

// A --levels other than the run's would draw another beach under her path: the report refuses it, naming the
// level, the file and where each has its finish line. The run's own file is drawn.
TEST_F(TraceReport, LevelsOtherThanTheRunsAreRefusedNamingTheLevel) {
  const std::string level = std::string(SK_TEST_FIXTURES_DIR) + "/tools/straight_line.json";
  const std::string trace = Path("run.jsonl");
  const RunOutcome run = Run({"--levels", level, "--script", Script("0.5 tap 270 480\n"), "--seconds", "6",
                              "--trace", trace, "--trace-every", "6"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream levelIn(level);
  const nlohmann::json doc = nlohmann::json::parse(levelIn);
  auto withFinishAt = [&](const std::string& name, double z) {
    nlohmann::json other = doc;
    nlohmann::json kept = nlohmann::json::array();
    for (nlohmann::json o : other["objects"]) {
      if (o["prefab"] == "Finish" && z < 0) continue;
      if (o["prefab"] == "Finish") o["position"][2] = z;
      kept.push_back(o);
    }
    other["objects"] = kept;
    std::ofstream(Path(name)) << other.dump();
    return Path(name);
  };
  const struct {
    std::string levels;
    int status;
    std::vector<std::string> said;
  } cases[] = {
      {level, 0, {}},
      {withFinishAt("longer.json", 90), 2,
       {"run.jsonl: level 1 (attempt 1) had its finish line 70 m from the start", "longer.json",
        "has it 90 m from the start"}},
      {withFinishAt("near.json", 71.5), 2, {"near.json", "has it 71.5 m"}},
      {withFinishAt("unfinished.json", -1), 2, {"unfinished.json", "has no finish line"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    const std::string picture = Path("run.svg");
    std::filesystem::remove(picture);
    const std::string command = "python3 '" + std::string(SK_SOURCE_ROOT_DIR) + "/tools/trace-report' --levels '" +
                                c.levels + "' '" + trace + "' '" + picture + "' > '" + Path("report.out") + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::stringstream out;
    out << std::ifstream(Path("report.out")).rdbuf();
    const std::string said = out.str();
    EXPECT_EQ(WEXITSTATUS(status), c.status) << said;
    for (const std::string& s : c.said) EXPECT_NE(said.find(s), std::string::npos) << said;
    if (c.status != 0) {
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one line: " << said;
      EXPECT_FALSE(std::filesystem::exists(picture));
    }
  }
}

}  // namespace
}  // namespace sk::test
