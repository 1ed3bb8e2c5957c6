import { formatDay } from "../../format/dates";
import { Card, PanelProblem } from "../../ui/Card";
import { isObject, listOf, sectionError, type Section } from "../dashboardApi";

/** A detail's day with its weekday, so a person sees which day of the week it was ("Mon, Dec 14, 2026"). */
const dayText = (value: unknown) => (typeof value === "string" ? formatDay(value, "weekdayDate") : text(value));
const text = (value: unknown, fallback = "") => (typeof value === "string" || typeof value === "number" ? String(value) : fallback);

interface MetricCard {
  label: string;
  value: string;
  difference: string;
  differenceLabel: string;
  positive: boolean;
  performance: boolean;
}

/** "averageFocusScore" → "Average Focus Score". */
export function metricLabel(key: string): string {
  const spaced = key.replace(/([A-Z])/g, " $1");
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

function metricCards(overview: unknown): MetricCard[] {
  if (Array.isArray(overview))
    return listOf(overview).map((c) => ({
      label: text(c.label),
      value: text(c.value),
      difference: text(c.difference),
      differenceLabel: text(c.differenceLabel),
      positive: Boolean(c.positive),
      performance: Boolean(c.performance),
    }));
  if (!isObject(overview)) return [];
  return Object.entries(overview).map(([key, value]) => {
    const n = typeof value === "number" ? value : Number(value);
    return {
      label: metricLabel(key),
      value: n === 0 ? "0" : Number.isFinite(n) ? n.toFixed(2) : "-",
      difference: "",
      differenceLabel: "",
      positive: true,
      performance: false,
    };
  });
}

const BALANCE_TITLES: Record<string, string> = {
  workingOutsideShift: "No. of times working outside shift (>1hr)",
  workingLateHours: "No. of times working Late (>8 PM)",
  workingOnWeekends: "No. of times working on Weekends",
};

function balanceCards(balance: unknown) {
  if (!isObject(balance)) return [];
  return Object.entries(balance).map(([key, value]) => {
    if (Array.isArray(value)) return { title: BALANCE_TITLES[key] ?? key, count: value.length, details: listOf(value) };
    const card = isObject(value) ? value : {};
    return { title: text(card.title, key), count: Number(card.count ?? 0), details: listOf(card.details) };
  });
}

export default function PerformancePanel({ performance }: { performance: Section }) {
  const error = sectionError(performance);
  const metrics = metricCards(performance.overview);
  const balance = balanceCards(performance.workLifeBalance);
  return (
    <section aria-label="Performance">
      <h2 className="mb-3 text-lg font-semibold">Performance</h2>
      {error && <PanelProblem>{`Performance could not be loaded: ${error}`}</PanelProblem>}
      <Card title="Overview">
        {metrics.length === 0 ? (
          <p className="text-sm text-gray-500">No performance data for this period</p>
        ) : (
          <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
            {metrics.map((m) => (
              <div key={m.label} className="rounded-lg border p-3">
                <p className="text-xs text-gray-500">{m.label}</p>
                <p className="text-lg font-semibold">{m.value}</p>
                {(m.difference || m.differenceLabel) && (
                  <span className={`mt-1 inline-block rounded px-1.5 text-[11px] ${m.performance ? "bg-green-100 text-green-700" : "bg-red-100 text-red-700"}`}>
                    {`${m.positive ? "+ " : "- "}${m.difference} (${m.differenceLabel})`}
                  </span>
                )}
              </div>
            ))}
          </div>
        )}
      </Card>
      <h3 className="mb-2 mt-4 text-sm font-semibold">Work Life Balance</h3>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        {balance.map((card) => (
          <div key={card.title} className="rounded-xl border bg-white p-3">
            <p className="text-xs text-gray-500">{card.title}</p>
            <p className="text-2xl font-semibold">{card.count}</p>
            {card.details.map((d, i) => (
              <p key={i} className="flex justify-between text-xs text-gray-600">
                <span>{dayText(d.date)}</span>
                {typeof d.time === "string" && <span>{d.time}</span>}
              </p>
            ))}
          </div>
        ))}
      </div>
    </section>
  );
}
