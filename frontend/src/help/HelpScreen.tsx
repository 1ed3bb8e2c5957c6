import { Check, ChevronDown } from "lucide-react";
import { useState } from "react";
import { HELP_TOPICS, TIME_TRACKING_FAQ } from "./faq";

function TimeTrackingAnswers() {
  const [open, setOpen] = useState<string | null>("1");
  return (
    <div className="max-h-[600px] overflow-y-auto">
      {TIME_TRACKING_FAQ.map((item) => {
        const expanded = open === item.id;
        return (
          <div key={item.id} className="border-b">
            <h3>
              <button
                type="button"
                aria-expanded={expanded}
                onClick={() => setOpen(expanded ? null : item.id)}
                className="flex w-full items-center justify-between gap-4 py-3 text-left text-sm font-medium"
              >
                {item.question}
                <ChevronDown className={`h-4 w-4 shrink-0 transition-transform ${expanded ? "rotate-180" : ""}`} aria-hidden />
              </button>
            </h3>
            {expanded && <p className="pb-3 text-sm text-gray-600">{item.answer}</p>}
          </div>
        );
      })}
    </div>
  );
}

export default function HelpScreen() {
  const [topic, setTopic] = useState("timeTracking");
  const current = HELP_TOPICS.find((t) => t.key === topic)!;
  return (
    <div className="flex gap-6 p-6">
      <nav className="flex w-56 shrink-0 flex-col gap-1" aria-label="Help topics">
        {HELP_TOPICS.map((t) => (
          <button
            key={t.key}
            type="button"
            aria-current={t.key === topic ? "true" : undefined}
            onClick={() => setTopic(t.key)}
            className={`flex items-center justify-between rounded-md px-3 py-2 text-left text-sm ${t.key === topic ? "bg-blue-100 font-medium" : "hover:bg-gray-100"}`}
          >
            {t.label}
            {t.key === topic && <Check className="h-4 w-4" aria-hidden />}
          </button>
        ))}
      </nav>
      <section className="min-w-0 flex-1 rounded-xl border p-6">
        <h2 className="mb-4 text-xl font-semibold">{current.label}</h2>
        {topic === "timeTracking" && <TimeTrackingAnswers />}
      </section>
    </div>
  );
}
