// The quality-control records of production lots (ZQCNTCAL, alias
// ContCal), kept in the record-card grid as the items are (area "CCL"),
// each record edited in the layout card "ZQCNTCAL.PAN".
#pragma once

namespace inventory {

// The menu option: the grid of the records.
void ZQCCL31();
void ZQINCCCL();
void ZQMODCCL();
void ZQELICCL();
void ZQBUSCCL();
void ZQMASCCL();
void ZQDISCCL();
void ZQLSTCCL();

void register_quality_control_functions();

}  // namespace inventory
