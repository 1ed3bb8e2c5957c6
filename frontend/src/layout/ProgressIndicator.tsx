import { useId } from "react";
import type { ProgressVariant } from "./header";

const GRADIENTS: Record<ProgressVariant, { from: string; to: string; vertical: boolean }> = {
  red: { from: "#EF4444", to: "#DF1D5A", vertical: false },
  yellow: { from: "#F7B531", to: "#FFD581", vertical: false },
  green: { from: "#09B66C", to: "#7ed191", vertical: true },
};

interface Props {
  value: number;
  variant: ProgressVariant;
  label?: string;
  size?: number;
  strokeWidth?: number;
}

/** A ring filled clockwise from the top, with the value in the middle. */
export function ProgressIndicator({ value, variant, label, size = 44, strokeWidth = 5 }: Props) {
  const gradientId = "progress-" + useId().replace(/[^A-Za-z0-9_-]/g, "");
  const radius = (size - strokeWidth) / 2;
  const circumference = 2 * Math.PI * radius;
  const clamped = Math.max(0, Math.min(100, value));
  const gradient = GRADIENTS[variant];
  return (
    <div className="flex items-center gap-2" data-variant={variant}>
      <div className="relative" style={{ width: size, height: size }}>
        <svg width={size} height={size}>
          <defs>
            <linearGradient id={gradientId} x1="0" y1="0" x2={gradient.vertical ? "0" : "1"} y2={gradient.vertical ? "1" : "0"}>
              <stop offset="0%" stopColor={gradient.from} />
              <stop offset="100%" stopColor={gradient.to} />
            </linearGradient>
          </defs>
          <circle cx={size / 2} cy={size / 2} r={radius} fill="none" stroke="#E5E7EB" strokeWidth={strokeWidth} />
          <circle
            cx={size / 2}
            cy={size / 2}
            r={radius}
            fill="none"
            stroke={`url(#${gradientId})`}
            strokeWidth={strokeWidth}
            strokeDasharray={circumference}
            strokeDashoffset={circumference * (1 - clamped / 100)}
            strokeLinecap="round"
            transform={`rotate(-90 ${size / 2} ${size / 2})`}
          />
        </svg>
        <span
          className="absolute inset-0 flex items-center justify-center font-semibold"
          style={{ fontSize: size / 2.8 }}
          data-testid="progress-value"
        >
          {value}
          <span className="text-[0.5em]">%</span>
        </span>
      </div>
      {label && <span className="text-sm text-gray-600">{label}</span>}
    </div>
  );
}
