// Performance at a torque the designer types: three lines in the picture box below what stands
// there, and a block on the point channel ("vokt2.tmp") that follows the sheet when it is shown.
#include "common/numeric_text.h"
#include "engine/design_engine.h"

namespace tessavar {

namespace {

std::string B(int n) { return Blanks(n); }

}  // namespace

std::string DesignEngine::ChosenTorquePrompt() const {
  return "请输入要计算的工作点的转矩T2 单位：g＊cm\r\r您可以输入的数值范围是：0.000001~" +
         TextOf32(d_.Tst) + "\r\r输入后请按确定或回车。";
}

void DesignEngine::CalcChosenTorquePoint() {
  auto& d = d_;
  const std::string typed = ports_.ask ? ports_.ask->InputBox(ChosenTorquePrompt(), "Tessavar") : "";
  Step([&] {
    const auto v = ValOf(typed);
    if (!v) throw StepFailure{};
    Set(d.T2, R(*v));
  });
  // Between (nearly) no load and the starting torque; anything else ends silently.
  if (d.T2 < 0.000001f || d.T2 > d.Tst) return;
  CalcPerformancePoint();
  // The starting torque and the speed line come from different constants (the torque constant uses
  // the magnet flux, the speed the air-gap flux and only part of the armature drop), so a torque
  // below the starting torque may still give a speed of zero or less. That is no operating point:
  // nothing is shown, the designer is told, and the record keeps what was computed.
  if (d.n <= 0.0f) {
    Report(InputReport{"该转矩下计算转速为零或负值，已超出电机的运行范围，请输入较小的转矩。",
                       InputReport::Kind::Warning, std::nullopt, {}, false, false});
    return;
  }

  // The lines are composed only for a picture box and sheet files that are there.
  if (ports_.surface) {
    PictureLine("");
    PictureLine(B(12) + "转矩" + B(1) + Fmt(d.T2, "0.00000") + B(1) + "g.cm" + B(4) + "电流" + B(1) + Fmt(d.I, "0.00000") + B(1) + "A" + B(4) + "转速" + B(1) + Fmt(d.n, "0.0") + B(1) + "r/min");
    PictureLine(B(12) + "输出功率" + B(1) + Fmt(d.P2, "0.00000") + B(1) + "W" + B(4) + "输入功率" + B(1) + Fmt(d.P1, "0.00000") + B(1) + "W" + B(4) + "效率" + B(1) + Fmt(100.0 * d.eta, "0.00000") + B(1) + "％");
    PictureLine(B(12) + "电流密度" + B(1) + Fmt(d.J, "0.00") + B(1) + "A/mm^2" + B(1) + "线负荷" + B(1) + Fmt(d.Aload, "0.00") + B(1) + "A/cm" + B(1) + "热负荷" + B(1) + Fmt(d.AJ, "0.00") + B(1) + "A/cm*A/mm^2");
  }
  if (!ports_.sheetFiles) return;
  auto line = [&](const std::string& text) { ChannelLine(kPointChannel, text); };
  line("");
  line(B(5) + "特定工作点性能：");
  line(B(10) + "转矩" + B(1) + Fmt(d.T2, "0.00000") + B(1) + "g.cm" + B(10) + "电流" + B(1) + Fmt(d.I, "0.00000") + B(1) + "A" + B(10) + "转速" + B(1) + Fmt(d.n, "0.0") + B(1) + "r/min");
  line(B(10) + "输出功率" + B(1) + Fmt(d.P2, "0.00000") + B(1) + "W" + B(10) + "输入功率" + B(1) + Fmt(d.P1, "0.00000") + B(1) + "W" + B(10) + "效率" + B(1) + Fmt(100.0 * d.eta, "0.00000") + B(1) + "％");
  line(B(10) + "电流密度" + Fmt(d.J, "0.00") + "A/mm^2" + B(10) + "线负荷" + Fmt(d.Aload, "0.00") + "A/cm" + B(10) + "热负荷" + Fmt(d.AJ, "0.00") + "A/cm＊A/mm^2");
  line("");
}

}  // namespace tessavar
