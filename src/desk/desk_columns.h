#pragma once

// The shown columns of the desk's four grids: field, caption, design width (0: the grid's
// default) and alignment. The result grid has no captions: the strip above it holds them.

#include "desk/query_table_model.h"

namespace desk_columns {

// The report list.
inline constexpr GridColumnSpec kList[] = {
    {"DY0000", "选", 19, Qt::AlignCenter},
    {"BRXM00", "姓名", 56},
    {"PYRQ00", "排样日期", 58, Qt::AlignCenter},
    {"YBH000", "样本号", 47, Qt::AlignCenter},
    {"SQKSMC", "科室", 77},
    {"DYCS00", "打印次数", 0, Qt::AlignCenter},
};

// Ordinary results.
inline constexpr GridColumnSpec kResults[] = {
    {"RN", "", 40},     {"BZBM00", "", 60}, {"BGXMMC", "", 120}, {"JYJG00", "", 53},
    {"JGZCBZ", "", 31}, {"JGDW00", "", 86}, {"CKFW00", "", 100}, {"JYFF00", "", 0},
};

// Organisms of a sample.
inline constexpr GridColumnSpec kOrganisms[] = {
    {"ZWMC00", "细菌名称", 200, Qt::AlignCenter},
    {"XJJG00", "细菌结果", 200, Qt::AlignCenter},
    {"XJMS00", "细菌描述", 150, Qt::AlignCenter},
};

// Sensitivities of an organism.
inline constexpr GridColumnSpec kSensitivities[] = {
    {"KSSMC0", "抗生素名称", 128, Qt::AlignCenter},
    {"YMJG00", "MIC", 66, Qt::AlignCenter},
    {"YMJGKB", "KB", 63, Qt::AlignCenter},
    {"YMSM00", "敏感度", 167, Qt::AlignCenter},
};

} // namespace desk_columns
