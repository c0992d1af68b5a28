#pragma once

// A small dataset layer over the SQLite 3 C API: a connection with name=value parameter
// lines, and a query that holds one statement text, binds named parameters, reads its whole
// result into memory and keeps a current record that bound controls follow. Large stored
// values (blob columns of a table whose key the result carries) stay in the database until
// they are asked for, so a listing of many records holds only what a grid shows; the rest is
// held compactly (DatasetRows.h). A statement can also run on a worker thread while the
// window goes on (openInBackground).
//
// The one header to include for it; each class has a header of its own.

#include "platform/dataset/DatasetConnection.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetParam.h"
#include "platform/dataset/DatasetQuery.h"
