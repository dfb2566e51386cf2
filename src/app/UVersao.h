#pragma once
// The program's version as four numbers ("1.2.3.4"), built in from the project version.
#include <QString>

// The version of this program; "1.0.0" when it cannot be read.
QString versao();
// `texto` (one to four whole numbers separated by points) as four numbers, the missing ones 0;
// "1.0.0" when it is anything else.
QString versaoDe(const QString &texto);
