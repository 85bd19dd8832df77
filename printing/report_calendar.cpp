#include "printing/report_layout_parts.h"

void ReportLayout::SpecialDaysList() {}

void ReportLayout::DiaryReport() {}

void ReportLayout::DailySchedule() {}
