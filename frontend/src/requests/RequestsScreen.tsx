import { ArrowDown, ArrowUp, Filter, Plus } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { toast } from "../notify/toast";
import { logRequestError } from "../api/apiClient";
import { Modal } from "../ui/Modal";
import { Pager, usePaging } from "../ui/Pager";
import { LeaveRequestForm } from "./LeaveRequestForm";
import { requestRows, sortRows, type RequestSort } from "./requestRows";
import { getMyRequests } from "./requestsApi";
import { useDisplayZone } from "../state/userZone";
import { LoadFailure } from "../ui/LoadFailure";
import { useRetryFocus } from "../ui/useRetryFocus";
import { useLoad } from "../ui/useLoad";
import { SampleNote } from "../ui/SampleNote";

const TYPE_FILTERS = [
  ["All", "All Request Types"],
  ["manual", "Manual Time"],
  ["leave", "Day Leave"],
  ["half_day", "Half Day"],
  ["sick_leave", "Sick Leave"],
] as const;
const STATUS_FILTERS = [
  ["All", "All Statuses"],
  ["approved", "Approved"],
  ["pending", "Pending"],
  ["rejected", "Rejected"],
] as const;

// Each status its own colour: waiting is amber, a refusal red.
const STATUS_COLOURS: Record<string, string> = {
  Approved: "bg-green-100 text-green-800",
  Pending: "bg-amber-100 text-amber-900",
  Rejected: "bg-red-100 text-red-800",
};

function useRequests(zone: string) {
  const load = useCallback(async () => {
    try {
      return requestRows((await getMyRequests()).data, zone);
    } catch (error) {
      logRequestError("Failed to load requests", error);
      throw error;
    }
  }, [zone]);
  return useLoad(load);
}

function Chip({ children }: { children: string }) {
  return <span className="mr-1 mt-1 inline-block whitespace-nowrap rounded bg-gray-100 px-1.5 text-[11px] text-gray-700">{children}</span>;
}

/** A date and time that may break between the two but never inside either ("PM" never stands alone). */
function NoWrapParts({ text }: { text: string }) {
  const cut = text.lastIndexOf(", ");
  if (cut < 0) return <span className="whitespace-nowrap">{text}</span>;
  return (
    <>
      <span className="whitespace-nowrap">{text.slice(0, cut + 1)}</span> <span className="whitespace-nowrap">{text.slice(cut + 2)}</span>
    </>
  );
}

export default function RequestsScreen() {
  const requests = useRequests(useDisplayZone());
  const rows = useMemo(() => requests.data ?? [], [requests.data]);
  const [type, setType] = useState("All");
  const [status, setStatus] = useState("All");
  // Newest first, as the arrow says from the start.
  const [sort, setSort] = useState<RequestSort>({ field: "requestedOn", ascending: false });
  const [creating, setCreating] = useState(false);

  const filtered = useMemo(() => {
    const typeLabel = TYPE_FILTERS.find(([value]) => value === type)?.[1];
    return sortRows(
      rows.filter((r) => (type === "All" || r.requestType === typeLabel) && (status === "All" || r.approvalStatus.toLowerCase() === status)),
      sort,
    );
  }, [rows, type, status, sort]);
  const { shown, setPage, pager } = usePaging(filtered);
  const ascending = sort?.ascending ?? false;
  const { retry, contentRef, failureRef } = useRetryFocus<HTMLTableElement>(!requests.loading, requests.failed, requests.reload);

  return (
    <div className="flex flex-col gap-4 p-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex items-center gap-3">
          <label className="flex items-center gap-1.5 text-sm">
            <Filter className="h-4 w-4" aria-hidden />
            <select aria-label="Select Request Type" value={type} onChange={(e) => (setType(e.target.value), setPage(1))} className="rounded-md border px-2 py-1.5">
              {TYPE_FILTERS.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
          </label>
          <select aria-label="Select Status" value={status} onChange={(e) => (setStatus(e.target.value), setPage(1))} className="rounded-md border px-2 py-1.5 text-sm">
            {STATUS_FILTERS.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </div>
        <button type="button" onClick={() => setCreating(true)} className="flex items-center gap-1.5 rounded-md bg-gray-900 px-3 py-1.5 text-sm text-white">
          <Plus className="h-4 w-4" aria-hidden /> Create Request
        </button>
      </div>

      {requests.failed ? (
        <LoadFailure message="Your requests could not be loaded." onRetry={retry} buttonRef={failureRef} />
      ) : requests.loading ? (
        <p className="text-sm text-gray-500">Loading requests…</p>
      ) : (
        <>
          <SampleNote
            text={rows.some((r) => r.sample) ? "Sample data: the requests marked Sample are ready-made examples, not your own." : null}
          />
          <div className="overflow-x-auto rounded-xl border">
            <table ref={contentRef} tabIndex={-1} className="w-full table-fixed text-left text-sm outline-none">
              <thead className="bg-gray-50 text-xs text-gray-600">
                <tr>
                  <th className="w-[20%] px-3 py-2" aria-sort={ascending ? "ascending" : "descending"}>
                    <button
                      type="button"
                      className="flex items-center gap-1"
                      onClick={() => setSort({ field: "requestedOn", ascending: !(sort && sort.ascending) })}
                    >
                      Requested On {ascending ? <ArrowUp className="h-3 w-3" aria-label="sorted ascending" /> : <ArrowDown className="h-3 w-3" aria-label="sorted descending" />}
                    </button>
                  </th>
                  <th className="w-[12%] px-3 py-2">Request Type</th>
                  <th className="w-[18%] px-3 py-2">Requested For</th>
                  <th className="px-3 py-2">Employee Remark</th>
                  <th className="w-[10%] px-3 py-2">Status</th>
                </tr>
              </thead>
              <tbody>
                {shown.length === 0 ? (
                  <tr>
                    <td colSpan={5} className="px-3 py-6 text-center text-gray-500">
                      {rows.length === 0 ? "You have no requests yet." : "No requests match these filters."}
                    </td>
                  </tr>
                ) : (
                  shown.map((row) => (
                    <tr key={row.key} className="border-t align-top">
                      <td className="px-3 py-2">
                        <NoWrapParts text={row.requestedOn} />
                      </td>
                      <td className="px-3 py-2">
                        <span className="text-gray-800">{row.requestType}</span>
                        {row.sample && <Chip>Sample</Chip>}
                        {row.isManual && (
                          <div>
                            {row.range !== "-" && <Chip>{`Range: ${row.range}`}</Chip>}
                            <Chip>{`Duration ${row.duration}`}</Chip>
                          </div>
                        )}
                      </td>
                      <td className="px-3 py-2">
                        {row.requestedFor}
                        {row.halfDayHours && <Chip>{row.halfDayHours}</Chip>}
                      </td>
                      <td className="break-words px-3 py-2">{row.remark || "-"}</td>
                      <td className="px-3 py-2">
                        <span className={`whitespace-nowrap rounded px-2 py-0.5 text-xs ${STATUS_COLOURS[row.approvalStatus] ?? "bg-gray-100 text-gray-700"}`}>
                          {row.approvalStatus}
                        </span>
                      </td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          </div>
          <Pager {...pager} />
        </>
      )}

      <Modal open={creating} onOpenChange={setCreating} title="Create Request">
        <LeaveRequestForm
          onCreated={() => {
            setCreating(false);
            toast.success("Leave request submitted successfully!");
            requests.refresh();
          }}
        />
      </Modal>
    </div>
  );
}
