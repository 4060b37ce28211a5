#pragma once

#include "report_content.h"

class QWidget;

namespace quillary {

class Book;
class CategoryLists;
class Services;
struct PrintSetup;

// The book report (the book window's Print): print options for the whole book, then the report
// of its visible records, grouped and ordered as chosen, to the printer or a file.
void printBookReport(Services& services, QWidget* owner, PrintSetup& printing, const Book& book,
                     const CategoryLists& lists);

// The report of one record page (the record pages' Print) from the texts its controls show,
// the date in stored order.
void printRecordPage(Services& services, QWidget* owner, PrintSetup& printing, const Book& book,
                     const PageTexts& texts);

}  // namespace quillary
