// Harmonics and waveform replies are collected and completed by the polling cycle; the charts and
// the harmonics table that show them are not drawn yet.

#include "app/zemform.h"

void TZEMForm::UpdateHarmonicsDisplay() {}
void TZEMForm::UpdateWaveformDisplay() {}
void TZEMForm::UpdateGpibWaveformDisplay() {}
void TZEMForm::ClearCharts() {}
// The waveform scale follows the range of its kind and the chart units follow the ranges; both
// matter only once the charts are drawn.
void TZEMForm::SetWaveScale(zem::RangeKind) {}
void TZEMForm::SetChartUnits() {}
