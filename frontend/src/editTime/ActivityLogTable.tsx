import { formatDay } from "../format/dates";
import { formatDuration } from "../insights/duration";
import { Pager, usePaging } from "../ui/Pager";
import { logClock } from "./adjustment";
import { logDay, type ActivityLog } from "./timeline";

export function ActivityLogTable({
  logs,
  zone,
  canEdit,
  pending,
  adjustable,
  onEdit,
}: {
  logs: ActivityLog[];
  zone: string;
  canEdit: boolean;
  /** Whether a time adjustment of the log waits for approval. */
  pending: (log: ActivityLog) => boolean;
  /** Whether some of the log's time is left to request. */
  adjustable: (log: ActivityLog) => boolean;
  onEdit: (log: ActivityLog) => void;
}) {
  const { shown, pager } = usePaging(logs.filter((log) => log.project || log.task));
  return (
    <section aria-label="Activity log" tabIndex={-1} data-activity-log className="outline-none">
      <div className="overflow-x-auto rounded-xl border">
        <table className="w-full text-left text-sm">
          <thead className="bg-gray-50 text-xs text-gray-600">
            <tr>
              <th className="px-3 py-2">Date</th>
              <th className="px-3 py-2">{`Start (${zone})`}</th>
              <th className="px-3 py-2">{`End (${zone})`}</th>
              <th className="px-3 py-2">Session</th>
              <th className="px-3 py-2">Project</th>
              <th className="px-3 py-2">Task</th>
            </tr>
          </thead>
          <tbody>
            {shown.length === 0 ? (
              <tr>
                <td colSpan={6} className="px-3 py-6 text-center text-gray-500">
                  No data found
                </td>
              </tr>
            ) : (
              shown.map((log, i) => {
                const isPending = pending(log);
                return (
                <tr key={`${log.date}-${log.start}-${i}`} className={`border-t ${log.editable ? "text-gray-600" : ""}`}>
                  <td className="whitespace-nowrap px-3 py-2">{logDay(log, zone) ? formatDay(logDay(log, zone)) : "-"}</td>
                  <td className="px-3 py-2">{logClock(log.startISO, log.start, zone)}</td>
                  <td className="px-3 py-2">{logClock(log.endISO, log.end, zone)}</td>
                  <td className="px-3 py-2">{typeof log.session === "number" && Number.isFinite(log.session) ? formatDuration(log.session) : "-"}</td>
                  <td className="px-3 py-2">
                    {log.project || "-"}
                    {isPending && <span className="ml-2 whitespace-nowrap rounded bg-amber-100 px-1.5 py-0.5 text-xs text-amber-900">Adjustment pending</span>}
                  </td>
                  <td className="px-3 py-2">
                    <span className="flex items-center justify-between gap-2">
                      {log.task || "-"}
                      {log.editable && canEdit && adjustable(log) && (
                        <button type="button" onClick={() => onEdit(log)} className="rounded-md border border-gray-300 px-2 py-0.5 text-xs text-gray-700">
                          Edit Time
                        </button>
                      )}
                    </span>
                  </td>
                </tr>
                );
              })
            )}
          </tbody>
        </table>
      </div>
      <Pager {...pager} />
    </section>
  );
}
