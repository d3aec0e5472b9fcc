#pragma once

#include "printing/receipt_layout.h"

// The receipt layout the template holder starts with: paper 210 x 90 mm with 10 mm margins,
// one master-data band on "frxDB_yw_S" of 190 x 57 mm holding the specimen-return receipt
// ("标本退还回执单"): heading, ward, bed, barcode, registration number, name, sex, age, the
// reason, the return time and who returned it, framed by lines. The demo site ships the same
// layout as its layout file.
ReceiptLayout BuiltInReceiptLayout();
