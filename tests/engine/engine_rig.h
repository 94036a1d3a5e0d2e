// A design engine wired to in-memory ports and real temporary sheet files, plus a small motor whose
// working point is already known, so that the winding, the sheet and the chart can run without the
// input stage.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/design_engine.h"
#include "engine/file_sheet_port.h"
#include "engine/memory_ports.h"
#include "engine/recording_surface.h"
#include "tests/doubles/port_doubles.h"

namespace tessavar::testing {

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessavar-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct EngineRig {
  EngineRig() : files(folder.path), engine(Ports()) {}

  EnginePorts Ports() {
    EnginePorts p;
    p.fields = &fields;
    p.reports = &reports;
    p.surface = &surface;
    p.sheetFiles = &files;
    p.sheetView = &view;
    p.ask = &ask;
    p.clock = &clock;
    return p;
  }
  MotorDesign& d() { return engine.design(); }
  std::string FileBytes(const char* name) {
    files.CloseAll();
    return ReadBytes(files.PathOf(name));
  }

  TempFolder folder;
  MapFieldPort fields;
  RecordingReportPort reports;
  RecordingSurface surface;
  FileSheetPort files;
  RecordingSheetView view;
  ScriptedAsk ask;
  YieldCountingClock clock;
  DesignEngine engine;
};

// A 12 V, 2 W ferrite motor with a seven-slot pear-slot armature: the record as the input stage and
// the working-point search leave it (inputs, geometry, flux), and the boxes of the performance window.
inline void FillSampleMotor(EngineRig& rig) {
  MotorDesign& d = rig.d();
  d.motorType = "ZYT-28";
  d.material = "DR510-50";
  d.magnetShape = MagnetShape::Arc;
  d.magnetMaterial = MagnetMaterial::Ferrite;
  d.slotShape = SlotShape::Pear;
  d.Un = 12; d.In = 0.6f; d.Nn = 3000; d.P2n = 2; d.etaRated = 0.6f; d.p = 2;
  d.sigma = 1.25f; d.ur = 1.15f; d.ag = 0.637f; d.Br = 3800; d.um = 1.1f;
  d.D1 = 3.5f; d.Hj1 = 0.2f; d.Lk = 4; d.g = 0.06f; d.L1 = 2.6f; d.arcAngle = 130;
  d.D2 = 2.2f; d.D2i = 0.3f; d.Z = 7; d.L2 = 2.2f; d.pFePerKg = 2.5f; d.Kfe = 0.96f;
  d.Dk = 1.0f; d.bk = 0.4f; d.K = 7; d.Bb = 0.3f; d.Lb = 0.5f;
  d.W20 = 0.15f; d.W21 = 0.3f; d.d20 = 0.08f; d.d21 = 0.1f; d.d24 = 0.5f; d.r23 = 0.12f;
  d.bt2 = 0.3f;
  d.t2 = 0.987f; d.tau = 3.456f; d.hs = 0.6f; d.As = 0.2f; d.Dmo = 3.1f; d.Dmi = 2.32f;
  d.phiM = 19000; d.phiDelta = 16000; d.Bt2 = 14000; d.Bj2 = 12000; d.ujb = 0.6f;
  rig.fields.SetText("TxtType", "ZYT-28");
  rig.fields.SetText("Txtujb", "0.6");
  rig.fields.SetText("TxtBing", "0.2");
  rig.fields.SetText("TxtWs", "");
  rig.fields.SetText("TxtDm", "");
}

}  // namespace tessavar::testing
