// The demo mission: region 1 by day over the first region's terrain art, a player start and a few buildings on the
// ground.
#include "tools/content_mission.h"

#include "tools/orf_writer.h"

namespace {

constexpr int32_t kFoot = 4096;
// The middle of the map, well inside the first region's land.
constexpr uint32_t kCentre = 0x80000000u;

// A position d feet from the middle, in wrapping world units.
int32_t around(int32_t d) { return static_cast<int32_t>(kCentre + static_cast<uint32_t>(d * kFoot)); }

ORFW_OBJECT building(int32_t dx, int32_t dz, uint8_t heading, uint16_t model, uint32_t static_index) {
  ORFW_OBJECT o;
  o.x = around(dx);
  o.z = around(dz);
  o.altitude = -1;  // on the ground
  o.side_flags = 0x01;
  o.heading = heading;
  o.category = 2;
  o.model_index = model;
  o.static_index = static_index;
  return o;
}

}  // namespace

bool content_AddDemoMission(std::vector<KVFW_ENTRY>* entries, std::string* error) {
  ORFW_MISSION m;
  m.mission_number = 0;
  m.region = 0;
  m.time_of_day = 1;  // day
  m.text_file = "DEMO.TXT";
  m.height_map = "depth01.pcx";
  m.water_map = "water01.bmp";
  m.shadow_map = "shadow01.pcx";
  m.tile_set = "bmp01.bms";
  m.tile_map = "AKDM01.REF";
  m.sky = "skymono.pcx";
  m.model_names = {"boo.pak", "B2.PAK"};

  ORFW_OBJECT start;
  start.x = around(0);
  start.z = around(-6000);
  start.altitude = 3000 * kFoot << 4;  // a preset height
  start.side_flags = 0x02;
  start.create_kind = 1;
  start.category = 0;
  start.start_slot = 0;
  m.objects.push_back(start);
  m.objects.push_back(building(-400, 0, 0, 0, 0));
  m.objects.push_back(building(400, 0, 64, 0, 1));
  m.objects.push_back(building(0, 600, 128, 0, 2));
  m.objects.push_back(building(0, -300, 32, 1, 3));

  std::vector<uint8_t> file, text;
  if (!orfw_Build(m, &file, error)) return false;
  if (!orfw_BuildText(m.mission_number, "Fly over the base and come home.",
                      "A quiet morning over the base: four buildings by the runway.", &text, error))
    return false;
  entries->push_back({"DEMO.ORF", file});
  entries->push_back({"DEMO.TXT", text});
  return true;
}
