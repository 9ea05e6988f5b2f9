#pragma once
// Building the four charts of the graph pages and keeping their vertical axes round.

#include <Qt>

class QBarSet;
class QChartView;
class QLineSeries;
class QValueAxis;

// A line series of one waveform period on the view's chart, in the colour given, with its sample
// axis (0 to 480) and its vertical axis.
QLineSeries *AddWaveSeries(QChartView *view, const char *title, Qt::GlobalColor colour, QValueAxis *&vertical);

// The bar set of the harmonic orders on the view's chart: bar n at n on an axis from 0 to 14.
QBarSet *AddBarSeries(QChartView *view, const char *title, Qt::GlobalColor colour, QValueAxis *&vertical);

// A vertical range that holds low to high, with round limits and ticks.
void FitValueAxis(QValueAxis *axis, double low, double high);
