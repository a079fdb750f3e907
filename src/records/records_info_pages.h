#pragma once

#include <array>

// The pages of the records window's information pane and the rules that choose among them.
namespace tovik {

enum InfoPage {
    InfoAll = 0,
    InfoSites,
    InfoNotes,
    InfoDocument,
    InfoSpreadsheet,
    InfoImage,
    InfoNone,
    InfoPageCount
};

// Which pages show the marker that their field holds something.
using InfoPageMarks = std::array<bool, InfoPageCount>;

// The page Seleccionar_Pagina_Info goes to: -1 the one after the active page (the first after the
// last), an index beyond the last the last.
int requestedInfoPage(int active, int requested);

// The automatic page change: an empty content page (notes, document, spreadsheet, image) gives
// way to the first of them that holds something; any other page, or none marked, stays.
int automaticInfoPage(int active, const InfoPageMarks& marks);

} // namespace tovik
