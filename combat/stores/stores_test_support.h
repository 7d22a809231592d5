// Tests' aircraft model: a model record of two levels of detail whose named mount parts sit at given points, built
// in plain memory (no file), as the stores read it through the part context.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "world/pak.h"
#include "world/pib.h"

class TestJet {
 public:
  // Stations (named-part slots) and their model-unit points, on both levels.
  explicit TestJet(const std::map<int32_t, _PAK_POINT>& stations) {
    for (int32_t lod = 0; lod < 2; ++lod) {
      Level& l = levels_[lod];
      l.points.reserve(stations.size() + 1);
      l.points.push_back({0, 0, 0});
      l.parts.push_back(_PAK_PART{});
      l.parts[0].mesh = &root_[lod];
      for (const auto& [slot, point] : stations) {
        l.points.push_back(point);
        _PAK_PART part{};
        part.mesh = &part_mesh_;
        part.flags = PAK_PART_NO_POLYGONS;
        l.parts.push_back(part);
      }
      int32_t i = 1;
      for (const auto& station : stations) {
        l.parts[i].pivot = &l.points[i];
        l.row.slots[station.first] = &l.parts[i];
        ++i;
      }
      root_[lod].points = l.points.data();
      root_[lod].point_count = static_cast<int32_t>(l.points.size());
      l.list.part_count = static_cast<uint32_t>(l.parts.size());
      l.list.parts = l.parts.data();
      lods_[lod] = {0xFFFFFFFFu, &l.list};
      l.detail.lod = lod;
      l.detail.row = &l.row;
      l.detail.owner = &info_;
    }
    levels_[0].detail.next = &levels_[1].detail;
    levels_[1].detail.previous = &levels_[0].detail;
    info_.first_detail = &levels_[0].detail;
    info_.last_detail = &levels_[1].detail;
    info_.detail_count = 2;
    model_.part_info = &info_;
    model_.lod_count = 2;
    model_.lods = lods_;
  }
  TestJet(const TestJet&) = delete;
  TestJet& operator=(const TestJet&) = delete;

  _PAK_HEADER* model() { return &model_; }
  _PAK_PART* part(int32_t lod, int32_t slot) { return levels_[lod].row.slots[slot]; }
  _PAK_MESH* part_mesh() { return &part_mesh_; }

 private:
  struct Level {
    std::vector<_PAK_POINT> points;
    std::vector<_PAK_PART> parts;
    _PAK_PART_LIST list{};
    _ORIENT_OBJ_PART_STRUCT row{};
    _PAK_INFO_DETAIL detail{};
  };
  Level levels_[2];
  _PAK_MESH root_[2]{};
  _PAK_MESH part_mesh_{};
  _PAK_LOD lods_[2]{};
  _PAK_INFO info_{};
  _PAK_HEADER model_{};
};
