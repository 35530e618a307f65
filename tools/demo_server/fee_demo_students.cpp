// More students for the fee pages: forty in all, with names that test the lists and the spreadsheets
// (commas, quotes, letters outside Latin). They have no parent on file.

#include "staff_school.h"

namespace zorvi::demo {

void seedFeeDemoStudents(StaffSchool& staff) {
    const char* names[] = {"Okafor, Chiamaka", "Tunde \"TJ\" Bakare", "Zoë Adébáyọ̀",
                           "Ṣadé Ọlábọ̀dé",     "Nnamdi Eze-Obi",      "Maryam Abdullahi",
                           "O'Neil Idowu",     "Чиома Нвосу",         "Aisha \"Ace\" Bello",
                           "Émeka Chukwu",     "Fọlá Adéyẹmí",        "Ikenna, Jr.",
                           "Ngozi Ụzọ",        "Hadiza Yusuf",        "Kẹ́hìndé Àjàyí",
                           "Li Wei 李伟",      "Bisi Ogunleye",       "Chuka \"CJ\" Okeke",
                           "Zainab Umar",      "Ọ̀ládélé Ayọ̀",         "Grace, Mary Ekpo",
                           "Seun Ọ̀ṣọ́",         "Tolu Adeniyi",        "Yetunde Ìdòwú"};
    int id = 100;
    int i = 0;
    for (const char* name : names) {
        const std::string className = staff.classes[std::size_t(i % int(staff.classes.size()))];
        staff.students.push_back(
            Student{id, name, "ZA/2024/" + std::to_string(id), className, 0, std::string(), std::string()});
        ++id;
        ++i;
    }
}

}  // namespace zorvi::demo
