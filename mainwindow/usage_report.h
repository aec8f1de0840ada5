#pragma once
// The usage report: at start the computer's public IP address and its area, looked up on a
// public page and kept in [settings] ipcode and iparea, are posted to the usage-report
// server with the status "yes"; at exit the kept values with "no". Nothing is shown and no
// answer is used. The start keeps the looked-up values (empty ones when there is no lookup
// page or it fails) whether or not a usage-report server is set; with none, nothing is sent.
#include <string>
#include <string_view>

// The IP address and (second result) the area that the lookup page's frame gives; both
// empty when a page cannot be fetched or a marker is missing.
std::string lookup_public_ip(std::string& area);

// The form body "hcode=...&username=...&status=...", every value percent-encoded (the area
// as UTF-8), so that no value can add a field.
std::string usage_report_body(std::string_view ip, std::string_view area, std::string_view state);

// Kind 1 at start, any other at exit. The exit report gives up after a few seconds, so that
// a slow or absent server barely delays the end of the program.
void report_usage_to_server(int kind);
// Thread entry of the start report.
void usage_report_thread(int kind);
